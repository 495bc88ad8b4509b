#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

long monotonic_us() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000L + now.tv_nsec / 1000;
}

pid_t start_child(const std::function<int()>& body) {
    std::fflush(nullptr);  // nothing buffered is written twice
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = 98;
        try {
            status = body();
        } catch (...) {
        }
        std::_Exit(status);
    }
    return pid;
}

int wait_child(pid_t pid, int limit_ms) {
    if (pid < 0) return -1;
    const long limit = monotonic_ms() + limit_ms;
    do {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        if (done < 0 && errno != EINTR) return -1;
        ::usleep(200);
    } while (monotonic_ms() < limit);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);  // a killed child always ends
    return -1;
}

int run_in_child(const std::function<int()>& body, int limit_ms) {
    return wait_child(start_child(body), limit_ms);
}

bool drop_root() {
    if (::geteuid() != 0) return true;
    constexpr gid_t kNobodyGroup = 65534;
    constexpr uid_t kNobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobody) == 0;
}
