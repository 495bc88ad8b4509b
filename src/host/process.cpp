#include "host/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what the program writes until it closes its end or the deadline passes; `fits` tells
// whether all of it fitted in `most_bytes`.
std::string read_answer(int fd, Clock::time_point deadline, std::size_t most_bytes, bool& closed,
                        bool& fits) {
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
        } else if (answer.size() + static_cast<std::size_t>(got) <= most_bytes) {
            answer.append(chunk, static_cast<std::size_t>(got));
        } else {
            fits = false;
        }
    }
    return answer;
}

// Waits for the program to end before the deadline. One that does not, or that left something
// behind holding its output open, is killed with its whole process group while its own process
// is still unreaped, so that the group's number cannot have passed to another. True when it
// ended by itself with status 0.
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

// Started with its output into `out`, or -1.
pid_t spawn_into(int out, const char* program, std::initializer_list<const char*> arguments) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out, 1);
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
    return failed == 0 ? pid : -1;
}

}  // namespace

std::string executable_directory() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return "";
    const std::string executable(path, static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/'));
}

std::optional<int> exit_status(int wait_status) {
    if (!WIFEXITED(wait_status)) return std::nullopt;
    return WEXITSTATUS(wait_status);
}

std::uint32_t user_id() {
    return ::getuid();
}

std::int64_t process_id() {
    return ::getpid();
}

std::optional<std::uint64_t> process_start(std::int64_t pid) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return std::nullopt;
    // "PID (NAME) STATE PPID ..." with the start time the 22nd field; NAME may hold anything,
    // so the fields are counted from its last ')'.
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[1024];
    ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return 0;
    std::string_view stat(text, static_cast<std::size_t>(got));
    std::size_t name_end = stat.rfind(')');
    if (name_end == std::string_view::npos || name_end + 2 >= stat.size()) return 0;
    std::string_view fields = stat.substr(name_end + 2);
    if (fields.front() == 'Z' || fields.front() == 'X') return std::nullopt;
    for (int field = 3; field < 22; ++field) {
        std::size_t blank = fields.find(' ');
        if (blank == std::string_view::npos) return 0;
        fields = fields.substr(blank + 1);
    }
    std::uint64_t ticks = 0;
    for (char c : fields.substr(0, fields.find(' '))) {
        if (c < '0' || c > '9') return 0;
        ticks = ticks * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return ticks;
}

std::optional<std::string> run_for_output(const char* program,
                                          std::initializer_list<const char*> arguments,
                                          Clock::time_point deadline, std::size_t most_bytes) {
    // Past the bound nothing more is started: a quick answer read by a thread that was kept
    // waiting would otherwise stretch the bound.
    if (remaining_ms(deadline) == 0) return std::nullopt;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = spawn_into(out[1], program, arguments);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return std::nullopt;
    }
    bool closed = false;
    bool fits = true;
    std::string answer = read_answer(out[0], deadline, most_bytes, closed, fits);
    close(out[0]);
    if (!reap(pid, deadline, closed) || !closed || !fits) return std::nullopt;
    return answer;
}
