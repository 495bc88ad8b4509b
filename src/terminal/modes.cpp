#include "terminal/modes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "terminal/address_sanitizer.h"

#if defined(ZEL_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

namespace terminal_modes {
namespace {

// Signal handlers read these, so they are plain fixed buffers built before any signal can need
// them.
constexpr std::size_t kCodesRoom = 1024;
struct Codes {
    char bytes[kCodesRoom];
    std::size_t length = 0;
};

int tty_fd = -1;
termios taken_settings;
termios menu_settings;
Codes on_codes;
Codes off_codes;
std::vector<std::pair<std::string, std::string>> stack;
volatile sig_atomic_t is_entered = 0;
volatile sig_atomic_t is_handed_over = 0;
volatile sig_atomic_t resized = 0;
struct HeldOutput {
    int fd = -1;
    int saved = -1;  // where the output was going
};
HeldOutput held_outputs[2];
volatile sig_atomic_t outputs_given_back = 0;
volatile sig_atomic_t repaint = 0;
volatile sig_atomic_t ending_signal_number = 0;
// A pipe to itself: a signal that needs the screen shown again writes a byte, which ends a wait
// that would otherwise last until the next key.
int wake_up_pipe[2] = {-1, -1};

void store(Codes& codes, const std::string& text) {
    codes.length = std::min(text.size(), kCodesRoom);
    std::memcpy(codes.bytes, text.data(), codes.length);
}

void rebuild_codes() {
    std::string on, off;
    for (const auto& mode : stack) on += mode.first;
    for (auto mode = stack.rbegin(); mode != stack.rend(); ++mode) off += mode->second;
    store(on_codes, on);
    store(off_codes, off);
}

// Only async-signal-safe calls from here on: these run inside signal handlers.
void wake_up() {
    const char byte = 0;
    if (wake_up_pipe[1] >= 0) (void)!write(wake_up_pipe[1], &byte, 1);
}

void switch_off() {
    if (!is_entered) return;
    is_entered = 0;
    write_all(tty_fd, off_codes.bytes, off_codes.length);
    tcsetattr(tty_fd, TCSANOW, &taken_settings);
}

void switch_on() {
    tcsetattr(tty_fd, TCSANOW, &menu_settings);
    write_all(tty_fd, on_codes.bytes, on_codes.length);
    is_entered = 1;
}

void set_handler(int signal_number, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// Ends the run by the signal, as the shell expects to see it, with the terminal given back and
// what the run wrote on its standard output and error delivered.
void on_fatal_signal(int signal_number) {
    const int saved_errno = errno;
    if (!is_handed_over) switch_off();
    give_back_output();
    set_handler(signal_number, SIG_DFL);
    raise(signal_number);  // delivered as the handler returns
    errno = saved_errno;
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if (!ending_signal_number) ending_signal_number = signal_number;
    wake_up();
    errno = saved_errno;
}

void on_suspend(int) {
    const int saved_errno = errno;
    const bool was_entered = is_entered && !is_handed_over;
    if (was_entered) switch_off();
    set_handler(SIGTSTP, SIG_DFL);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);  // stops here until continued
    set_handler(SIGTSTP, on_suspend);
    if (was_entered) {
        switch_on();
        repaint = 1;
        wake_up();
    }
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    repaint = 1;
    wake_up();
    errno = saved_errno;
}

void on_resize(int) {
    const int saved_errno = errno;
    resized = 1;
    wake_up();
    errno = saved_errno;
}

void leave_at_exit() {
    leave();
    give_back_output();
}

void install_handlers() {
    // Every signal whose default ends the run; SIGPIPE too, as the output line's reader may
    // have gone before it is written.
    for (int signal_number :
         {SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
          SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP}) {
        set_handler(signal_number, on_fatal_signal);
    }
    note_ending_signals();
    set_handler(SIGTSTP, on_suspend);
    set_handler(SIGCONT, on_continue);
    set_handler(SIGWINCH, on_resize);
    std::atexit(leave_at_exit);
#if defined(ZEL_ADDRESS_SANITIZER)
    __sanitizer_set_death_callback(leave_at_exit);
#endif
}

}  // namespace

void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void hold_output(int fd) {
    if (!isatty(fd)) return;
    for (HeldOutput& held : held_outputs) {
        if (held.fd >= 0) continue;
        const int memory = memfd_create("zel-held-output", MFD_CLOEXEC);
        if (memory < 0) return;
        const int saved = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (saved >= 0 && dup2(memory, fd) >= 0) {
            held.saved = saved;
            held.fd = fd;
        } else if (saved >= 0) {
            close(saved);
        }
        close(memory);
        return;
    }
}

void give_back_output() {
    if (outputs_given_back) return;
    outputs_given_back = 1;
    for (HeldOutput& held : held_outputs) {
        if (held.fd < 0) continue;
        char bytes[4096];
        off_t offset = 0;
        for (ssize_t n; (n = pread(held.fd, bytes, sizeof bytes, offset)) > 0; offset += n)
            write_all(held.saved, bytes, static_cast<std::size_t>(n));
        dup2(held.saved, held.fd);
        close(held.saved);
        held.fd = -1;
    }
}

bool take(int fd) {
    if (tcgetattr(fd, &taken_settings) != 0) return false;
    tty_fd = fd;
    menu_settings = taken_settings;
    // Keys one by one, unseen; Enter stays 13 apart from Ctrl-J; Ctrl-S and Ctrl-Q are keys.
    // Ctrl-C is a key too, so that it ends zel alone and not the caller's shell or script with
    // it; Ctrl-Z and Ctrl-\ keep their signals.
    menu_settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    menu_settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    menu_settings.c_cc[VINTR] = _POSIX_VDISABLE;
    menu_settings.c_cc[VMIN] = 1;
    menu_settings.c_cc[VTIME] = 0;
    static bool handlers = false;
    if (!handlers) {
        handlers = true;
        if (pipe2(wake_up_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            wake_up_pipe[0] = wake_up_pipe[1] = -1;
        install_handlers();
    }
    return true;
}

void push(const std::string& on, const std::string& off) {
    stack.emplace_back(on, off);
    rebuild_codes();
    if (is_entered) write_all(tty_fd, on.data(), on.size());
}

void enter() {
    if (tty_fd < 0 || is_entered) return;
    switch_on();
}

void enter(std::string& codes) {
    if (tty_fd < 0 || is_entered) return;
    tcsetattr(tty_fd, TCSANOW, &menu_settings);
    codes.append(on_codes.bytes, on_codes.length);
    is_entered = 1;
}

void leave() {
    if (tty_fd < 0) return;
    switch_off();
}

void set_handed_over(bool handed_over) {
    is_handed_over = handed_over ? 1 : 0;
}

bool take_resized() {
    if (!resized) return false;
    resized = 0;
    return true;
}

bool take_repaint() {
    if (!repaint) return false;
    repaint = 0;
    return true;
}

// The ways a run is ended from outside, by a user or a closed window, end it through the
// program's own way out, so that everything it switched is given back.
void note_ending_signals() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        set_handler(signal_number, on_ending_signal);
}

int ending_signal() {
    return ending_signal_number;
}

namespace {
void (*outside_give_back)() = nullptr;
}  // namespace

void give_back_first(void (*give_back)()) {
    outside_give_back = give_back;
}

void give_back_outside() {
    if (void (*give_back)() = std::exchange(outside_give_back, nullptr)) give_back();
}

void wake_up_waiting_input() {
    wake_up();
}

int wake_up_fd() {
    return wake_up_pipe[0];
}

void drain_wake_up() {
    char bytes[64];
    while (wake_up_pipe[0] >= 0 && read(wake_up_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace terminal_modes
