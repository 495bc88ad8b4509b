/*
 * Builds one list of process-ending signals and turns it into a mask that holds them back. The
 * constructor keeps the mask it replaced in a file-wide variable, and both let_through and the
 * destructor restore from it, so a second live object would overwrite the first one's copy. Ending
 * by a signal takes a separate path: default action, unblock, raise.
 */
#include "host/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

sigset_t signals_before_deferral;

// The faults a program causes itself are not held back.
sigset_t ending_signals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : ending_signal_numbers()) sigaddset(&ending, signal_number);
    return ending;
}

}  // namespace

std::vector<int> ending_signal_numbers() {
    std::vector<int> numbers = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                                SIGUSR2, SIGPOLL, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
#if defined(SIGPWR)
    numbers.push_back(SIGPWR);
#endif
#if defined(SIGSTKFLT)
    numbers.push_back(SIGSTKFLT);
#endif
    // SIGRTMIN and SIGRTMAX need not be compile-time constants, so the range is walked at run
    // time.
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) numbers.push_back(real_time);
    return numbers;
}

void end_as_signal(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    // While blocked, the raised signal would only stay pending and raise would return.
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    // Only a signal whose default is not to end the process comes back here.
    _exit(128 + signal_number);
}

EndingSignalsDeferred::EndingSignalsDeferred() {
    const sigset_t ending = ending_signals();
    sigprocmask(SIG_BLOCK, &ending, &signals_before_deferral);
}

EndingSignalsDeferred::~EndingSignalsDeferred() {
    sigprocmask(SIG_SETMASK, &signals_before_deferral, nullptr);
}

void EndingSignalsDeferred::let_through() {
    const sigset_t ending = ending_signals();
    // If unblocked signals are pending, at least one is delivered before this call returns.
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
