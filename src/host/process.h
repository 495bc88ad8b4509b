// Processes: a program run for what it prints, within a bound, and what a wait reports.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

// The status a process exited with, from the status a wait gave; none when a signal ended it.
std::optional<int> exit_status(int wait_status);

// The directory of this program's own executable, without a final "/"; empty when the system
// does not say.
std::string executable_directory();

// The real user of this process.
std::uint32_t user_id();

// This process's id.
std::int64_t process_id();
// When the process `pid` started (in clock ticks since boot, as /proc tells it; 0 where /proc
// does not), none when no such process runs: it has ended, even if not yet reaped.
std::optional<std::uint64_t> process_start(std::int64_t pid);

// Runs `program` (looked up on PATH, without a shell) with `arguments`: its standard output into
// a pipe, its input and errors on /dev/null, in a process group of its own, with no signal
// blocked and the ending ones at their defaults. Nothing is started once `deadline` has passed;
// one that has not ended by then, or that left something behind holding its output open, is
// killed with its whole group. What it wrote, when it ended with status 0 before the deadline
// and all of it fitted in `most_bytes` (more is never taken as a cut answer).
std::optional<std::string> run_for_output(const char* program,
                                          std::initializer_list<const char*> arguments,
                                          std::chrono::steady_clock::time_point deadline,
                                          std::size_t most_bytes);
