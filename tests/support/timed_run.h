// One script of keys and mouse reports delivered with different timings: the whole program's
// run on a data file under each, and what it left, for comparing one timing with another.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testing/headless.h"

// How the steps of a script come: `gap` ms apart, and taken in one at a time by each wait, or
// all that is due by each wait (as one read of a terminal takes all that came).
struct Timing {
    const char* name;
    unsigned gap;
    bool whole_reads;
};

// Every step alone, long after the one before: what the user meant.
inline constexpr Timing kSlowDelivery{"slow", 400, false};
inline constexpr Timing kTimings[] = {
    {"0 ms", 0, false},   {"1 ms", 1, false},    {"10 ms", 10, false},
    {"80 ms", 80, false}, {"one read", 0, true},
};

using InputScript = std::function<void(HeadlessConsole&)>;

struct RunResult {
    int status = -1;  // -1: the script ran dry before the program ended
    std::string out;
    std::string file;
    std::vector<std::string> screen;
    bool operator==(const RunResult&) const = default;
};

// Writes `bytes` to the data file `path`, then runs the main loop on it, with the mouse and the
// editing commands, under `script` delivered with `timing`; standard output goes to
// `out_path` for the run.
RunResult run_with_timing(const std::string& path, const std::string& bytes,
                          const InputScript& script, Timing timing, const std::string& out_path);

// The result as text, for a failure's message.
std::string describe(const RunResult& result);
