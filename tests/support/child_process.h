// Running a piece of the system in a forked child, so that a test can kill it at any moment or
// change its limits and user without touching the test process. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <functional>

#include "host/clock.h"

// The monotonic clock in microseconds (<chrono> holds text the system's charset cannot).
long monotonic_us();

// Starts `body` in a child; its result (0-255) becomes the child's exit status. An exception
// that escapes `body` gives status 98.
pid_t start_child(const std::function<int()>& body);

// Waits up to `limit_ms` for the child; its exit status, 128 + n for a death by signal n, or -1
// when it had to be killed at the limit.
int wait_child(pid_t pid, int limit_ms = 10000);

// start_child and wait_child in one.
int run_in_child(const std::function<int()>& body, int limit_ms = 10000);

// In a child: gives up root for an ordinary user, so that file permissions count. False when
// that was not possible.
bool drop_root();
