// The time that only goes forward, for the bounds of a wait, and a short pause.
#pragma once

#include <cstdint>

// Milliseconds of the monotonic clock.
std::int64_t monotonic_ms();
// Sleeps about `ms` milliseconds (a signal may end it sooner).
void pause_ms(int ms);
