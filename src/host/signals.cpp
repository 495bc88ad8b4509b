/*
 * Blocks and restores signal masks; the mask from before a deferral is kept in one file-wide
 * variable from the constructor to the destructor.
 */
#include "host/signals.h"

#include <pthread.h>
#include <signal.h>

namespace {

// One slot for the process: a second deferral inside the first would overwrite it with a mask that
// already blocks these signals.
sigset_t signals_before_deferral;

// The signals the terminal backend ends the run with; the faults a program causes itself are
// not held back.
sigset_t ending_signals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ})
        sigaddset(&ending, signal_number);
    return ending;
}

}  // namespace

EndingSignalsDeferred::EndingSignalsDeferred() {
    const sigset_t ending = ending_signals();
    sigprocmask(SIG_BLOCK, &ending, &signals_before_deferral);
}

EndingSignalsDeferred::~EndingSignalsDeferred() {
    sigprocmask(SIG_SETMASK, &signals_before_deferral, nullptr);
}

void EndingSignalsDeferred::let_through() {
    const sigset_t ending = ending_signals();
    // At least one pending signal that the old mask allows is delivered before this call returns.
    sigprocmask(SIG_SETMASK, &signals_before_deferral, nullptr);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
}

void with_all_signals_blocked(const std::function<void()>& start) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    start();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
