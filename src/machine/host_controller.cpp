#include "machine/host_controller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

extern char** environ;

namespace {

// Far more than any controller prints (ibus lists a few hundred engines in some 20 KB); an answer
// that does not fit is taken as none, never as a cut list.
constexpr std::size_t kAnswerRoom = 64 * 1024;
constexpr std::size_t kMostArguments = 6;

int remaining_ms(HostClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - HostClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what the controller writes until it closes its end or the deadline passes; `fits` tells
// whether all of it fitted in kAnswerRoom.
std::string read_answer(int fd, HostClock::time_point deadline, bool& closed, bool& fits) {
    std::string answer;
    closed = false;
    fits = true;
    while (!closed) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char chunk[4096];
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            closed = true;
        } else if (answer.size() + static_cast<std::size_t>(got) <= kAnswerRoom) {
            answer.append(chunk, static_cast<std::size_t>(got));
        } else {
            fits = false;
        }
    }
    return answer;
}

// Waits for the controller to end before the deadline. One that does not, or that left
// something behind holding its output open, is killed with its whole process group while its
// own process is still unreaped, so that the group's number cannot have passed to another.
// True when it ended by itself with status 0.
bool reap(pid_t pid, HostClock::time_point deadline, bool output_closed) {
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

}  // namespace

namespace {
std::atomic<int> answer_ms{kControllerAnswerMs};
}  // namespace

HostClock::time_point answer_deadline() {
    return HostClock::now() + std::chrono::milliseconds(answer_ms.load());
}

void set_controller_answer_ms(int ms) {
    answer_ms = ms > 0 ? ms : kControllerAnswerMs;
}

std::optional<std::string> run_controller(const char* program,
                                          std::initializer_list<const char*> arguments,
                                          HostClock::time_point deadline) {
    std::array<char*, kMostArguments + 2> argv{const_cast<char*>(program)};
    // Past the bound nothing more is started: a quick answer read by a thread that was kept
    // waiting would otherwise stretch the bound.
    if (arguments.size() > kMostArguments || remaining_ms(deadline) == 0) return std::nullopt;
    std::size_t n = 1;
    for (const char* argument : arguments) argv[n++] = const_cast<char*>(argument);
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
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program, &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        return std::nullopt;
    }
    bool closed = false;
    bool fits = true;
    std::string answer = read_answer(out[0], deadline, closed, fits);
    close(out[0]);
    if (!reap(pid, deadline, closed) || !closed || !fits) return std::nullopt;
    return answer;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
