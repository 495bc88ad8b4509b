// Signal masks: the signals that end the run held back while a change of a file is under way,
// and a thread started with every signal blocked, so that signals stay with the program's own.
#pragma once

#include <functional>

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
