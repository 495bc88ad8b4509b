#include "terminal/modes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/signals.h"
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
volatile sig_atomic_t suspend_asked = 0;
// Set where the settings may have been changed behind zel's back (a continue after a stop, the
// first screen): read back before the screen is shown.
volatile sig_atomic_t settings_to_check = 0;
// Bytes that were waiting when the menu's settings took effect: the terminal had cooked them.
std::size_t cooked_bytes = 0;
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

// What the kernel changes of its own accord (a pending reprint, a discard) is no setting.
constexpr tcflag_t kKernelsOwnFlags = PENDIN | FLUSHO;

bool settings_hold(const termios& wanted) {
    termios now;
    if (tcgetattr(tty_fd, &now) != 0) return false;
    if (now.c_iflag != wanted.c_iflag || now.c_oflag != wanted.c_oflag ||
        (now.c_lflag & ~kKernelsOwnFlags) != (wanted.c_lflag & ~kKernelsOwnFlags))
        return false;
    for (int index : {VINTR, VQUIT, VSUSP, VMIN, VTIME})
        if (now.c_cc[index] != wanted.c_cc[index]) return false;
    return true;
}

// A start in the background stops in tcsetattr until the shell's fg, whose continue ends the
// call with EINTR: it is made again then. A call that took only part of the settings still
// succeeds, so they are read back.
void set_settings(const termios& wanted) {
    constexpr int kTries = 3;
    for (int tries = 0; tries < kTries;) {
        if (tcsetattr(tty_fd, TCSANOW, &wanted) != 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (settings_hold(wanted)) return;
        ++tries;
    }
}

// Never flushed: what was typed before is read once the menu's settings hold. Those bytes went
// through the terminal's cooking, which turned the Enter key's CR into LF.
void take_menu_settings() {
    set_settings(menu_settings);
    int waiting = 0;
    const bool cooks_enter = (taken_settings.c_iflag & (ICRNL | IGNCR)) == ICRNL;
    cooked_bytes = cooks_enter && ioctl(tty_fd, FIONREAD, &waiting) == 0 && waiting > 0
                       ? static_cast<std::size_t>(waiting)
                       : 0;
}

void switch_off() {
    if (!is_entered) return;
    is_entered = 0;
    write_all(tty_fd, off_codes.bytes, off_codes.length);
    set_settings(taken_settings);
}

// The menu's settings taken, and the modes' codes sent, or appended to `codes` for the caller
// to send with what follows.
void switch_on(std::string* codes = nullptr) {
    take_menu_settings();
    if (codes)
        codes->append(on_codes.bytes, on_codes.length);
    else
        write_all(tty_fd, on_codes.bytes, on_codes.length);
    is_entered = 1;
    settings_to_check = 1;
}

void set_handler(int signal_number, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// A crash ends the run at once, with the terminal given back and what the run wrote on its
// standard output and error delivered; nothing else can be trusted to run.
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

void on_suspend(int);

// Stops with the default action of SIGTSTP, so that the shell sees the stop it expects.
void stop_now() {
    set_handler(SIGTSTP, SIG_DFL);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);  // stops here until continued
    set_handler(SIGTSTP, on_suspend);
}

// The wait for input stops the run: what it gives back first (the input method) cannot be given
// back from a handler. A command that has the terminal stops with zel at once.
void on_suspend(int) {
    const int saved_errno = errno;
    if (is_handed_over) {
        stop_now();
    } else {
        suspend_asked = 1;
        wake_up();
    }
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    repaint = 1;
    settings_to_check = 1;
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
    for (int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP})
        set_handler(signal_number, on_fatal_signal);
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
    switch_on(&codes);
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

// The ways a run is ended from outside, by a user, a closed window or a reader that has gone,
// end it through the program's own way out, so that everything it switched is given back.
void note_ending_signals() {
    for (int signal_number : ending_signal_numbers()) set_handler(signal_number, on_ending_signal);
}

void end_by_ending_signal() {
    if (const int signal_number = ending_signal_number) end_as_signal(signal_number);
}

namespace {
void (*stopped_give_back)() = nullptr;
void (*continued_take_again)() = nullptr;
}  // namespace

void give_back_while_stopped(void (*give_back)(), void (*take_again)()) {
    stopped_give_back = give_back;
    continued_take_again = take_again;
}

bool stop_if_asked() {
    if (!suspend_asked) return false;
    const bool was_entered = is_entered;
    if (stopped_give_back) stopped_give_back();
    if (was_entered) switch_off();
    // A second Ctrl-Z typed while the first was giving back is the same stop.
    suspend_asked = 0;
    stop_now();
    if (was_entered) switch_on();
    if (continued_take_again) continued_take_again();
    repaint = 1;
    return true;
}

void keep_settings() {
    if (!settings_to_check) return;
    settings_to_check = 0;
    if (is_entered && !is_handed_over && !settings_hold(menu_settings)) take_menu_settings();
}

void uncook_typed_ahead(char* bytes, std::size_t length) {
    const std::size_t cooked = std::min(length, cooked_bytes);
    for (std::size_t k = 0; k < cooked; ++k)
        if (bytes[k] == '\n') bytes[k] = '\r';
    cooked_bytes -= cooked;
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
