// Signal masks: the signals that end the run held back while a change of a file is under way,
// and a thread started with every signal blocked, so that signals stay with the program's own.
#pragma once

#include <functional>
#include <vector>

// Every signal whose default action ends the process, besides the faults a program causes itself
// (a crash): interrupt, hang-up, termination, quit, a reader gone, the timers, the limits, the
// user's and the real-time signals. The run ends on any of them through its own way out.
std::vector<int> ending_signal_numbers();

// Ends the process as `signal_number`'s default action does, so that the caller sees the status
// it expects of that signal; everything the run switched must have been given back before.
[[noreturn]] void end_as_signal(int signal_number);

// While one lives, the signals that would end the run (interrupt, hang-up, termination ...)
// wait: a change of a file under way is finished or undone before the run ends. Not nested.
class EndingSignalsDeferred {
  public:
    EndingSignalsDeferred();
    ~EndingSignalsDeferred();
    // Lets a signal that waits through for a moment, while nothing is under way (waiting for
    // another run), and holds them back again.
    void let_through();
    EndingSignalsDeferred(const EndingSignalsDeferred&) = delete;
    EndingSignalsDeferred& operator=(const EndingSignalsDeferred&) = delete;
};

// Calls `start` with every signal blocked on the calling thread, then puts its mask back: a
// thread that `start` starts keeps that mask for good.
void with_all_signals_blocked(const std::function<void()>& start);
