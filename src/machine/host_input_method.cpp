#include "machine/host_input_method.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "machine/dos_device.h"
#include "machine/dos_machine.h"
#include "machine/dos_msknj.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The driver's entry, in a segment of its own.
constexpr FarAddress kDriverEntry{0x0010, 0xE800};
constexpr std::uint16_t kFailed = 0xFFFF;

// fcitx5-remote and fcitx-remote print 0 (no input context), 1 (inactive) or 2 (active).
enum class HostState { closed = 0, inactive = 1, active = 2 };

// The controller found, whether the input method was active when it was found, and whether zel
// has left it switched off since.
struct Host {
    const char* controller = nullptr;
    bool active_at_start = false;
    bool left_off = false;
};
Host host;

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what the controller writes until it closes its end or the deadline passes; keeps the
// first bytes only, which is all an answer has.
std::string read_answer(int fd, Clock::time_point deadline, bool& closed) {
    std::string answer;
    closed = false;
    while (!closed) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char chunk[64];
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            closed = true;
        } else if (answer.size() < sizeof chunk) {
            answer.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return answer;
}

// Waits for the controller to end before the deadline. One that does not, or that left
// something behind holding its output open, is killed with its whole process group while its
// own process is still unreaped, so that the group's number cannot have passed to another.
// True when it ended by itself with status 0.
bool reap(pid_t pid, Clock::time_point deadline, bool output_closed) {
    bool ended = false;
    for (;;) {
        siginfo_t info{};
        int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;  // not ours to wait for any more
        ended = info.si_pid == pid;
        if (ended || remaining_ms(deadline) == 0) break;
        poll(nullptr, 0, 2);
    }
    if (!ended || !output_closed) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the controller with one optional argument, without a shell: its standard output into a
// pipe (never onto ours), its input and errors on /dev/null, in a process group of its own.
std::optional<std::string> run_controller(const char* program, const char* argument,
                                          Clock::time_point deadline) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program, &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        return std::nullopt;
    }
    bool closed = false;
    std::string answer = read_answer(out[0], deadline, closed);
    close(out[0]);
    if (!reap(pid, deadline, closed) || !closed) return std::nullopt;
    return answer;
}

std::optional<HostState> query(const char* program, Clock::time_point deadline) {
    std::optional<std::string> answer = run_controller(program, nullptr, deadline);
    if (!answer) return std::nullopt;
    std::size_t first = answer->find_first_not_of(" \t\r\n");
    if (first == std::string::npos ||
        answer->find_first_not_of(" \t\r\n", first + 1) != std::string::npos)
        return std::nullopt;
    char c = (*answer)[first];
    if (c < '0' || c > '2') return std::nullopt;
    return static_cast<HostState>(c - '0');
}

Clock::time_point answer_deadline() {
    return Clock::now() + std::chrono::milliseconds(kControllerAnswerMs);
}

// Function 5: a request with bit 15 switches (off when bit 0 is set, on otherwise); without it
// the mode is read. A read that fails answers off, so that nothing is switched on its word.
std::uint16_t mode_call(Funcparm& call) {
    if (call.wMode & kMsknjSet) {
        bool off = call.wMode & kMsknjOff;
        if (!run_controller(host.controller, off ? "-c" : "-o", answer_deadline())) return kFailed;
        host.left_off = off;
        return 0;
    }
    std::optional<HostState> state = query(host.controller, answer_deadline());
    bool on = state == HostState::active;
    call.wMode = static_cast<std::uint16_t>((on ? kMsknjOn : kMsknjOff) | kMsknjMode2);
    return state ? 0 : kFailed;
}

// The far entry of the interface: the call record's address is the argument on the stack.
void msknj_entry(CpuRegs& r) {
    FarAddress bufp{peekw({static_cast<std::uint16_t>(r.sp + 4), r.ss}),
                    peekw({static_cast<std::uint16_t>(r.sp + 6), r.ss})};
    Funcparm call = dos_load<Funcparm>(bufp);
    if (call.wFunc == kMsknjGetName) {
        Kkname name{};
        name.wLevel = 1;
        std::memcpy(name.rgchName, "FCITX   ", 8);
        dos_store(call.lpKkname, name);
        r.ax = 0;
    } else if (call.wFunc == kMsknjMode) {
        r.ax = mode_call(call);
        dos_store(bufp, call);
    } else {
        r.ax = kFailed;
    }
}

// A run that ends without giving the input method back (a data file that cannot be read ends
// the run right after start-up switched it off) must not leave the user's desktop without it.
void give_back_at_exit() {
    if (host.controller && host.active_at_start && host.left_off)
        run_controller(host.controller, "-o", answer_deadline());
}

}  // namespace

bool host_session_visible(bool standard_input_is_terminal, const char* display,
                          const char* wayland_display) {
    auto set = [](const char* v) { return v && *v; };
    return standard_input_is_terminal && (set(display) || set(wayland_display));
}

void host_input_method_reset() {
    host = Host{};
}

bool offer_host_input_method() {
    if (!host_session_visible(isatty(0), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")))
        return false;
    return install_host_input_method();
}

bool install_host_input_method() {
    Clock::time_point deadline = answer_deadline();
    host = Host{};
    for (const char* program : {"fcitx5-remote", "fcitx-remote"}) {
        if (std::optional<HostState> state = query(program, deadline)) {
            host = Host{program, state == HostState::active, false};
            break;
        }
    }
    if (!host.controller) return false;
    static bool registered = std::atexit(give_back_at_exit) == 0;
    (void)registered;
    std::array<std::uint8_t, 4> entry;
    std::memcpy(entry.data(), &kDriverEntry, entry.size());
    install_handler_at(kDriverEntry, msknj_entry);
    install_char_device("MS$KANJI", kDeviceIsCharacter | kDeviceTakesControlData, entry);
    return true;
}
