#include "console/dos_sys.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/argument_charset.h"
#include "console/backend.h"
#include "machine/input_queue.h"
#include "machine/mouse_driver.h"

namespace {

void copy_cut(char* dest, int size, const char* text, std::size_t length) {
    if (!dest) return;
    std::size_t kept = length < static_cast<std::size_t>(size - 1) ? length : size - 1;
    std::memcpy(dest, text, kept);
    dest[kept] = '\0';
}

// DOS wildcards: "*" any run of bytes, "?" any one byte.
bool wildcard_match(const char* pattern, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern != '*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// As on DOS, a pattern ending in ".*" also takes a name without an extension ("*.*" all).
bool dos_match(const char* pattern, const char* name) {
    if (wildcard_match(pattern, name)) return true;
    std::size_t length = std::strlen(pattern);
    if (length < 2 || std::strcmp(pattern + length - 2, ".*") != 0 || std::strchr(name, '.'))
        return false;
    return wildcard_match(std::string(pattern, length - 2).c_str(), name);
}

sigset_t signals_before_deferral;

bool is_regular_file(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int dos_system(const char* command) {
    const int status = console_backend().run_command(command);
    input_paused();  // a button let go while the command ran counts as let go
    return status;
}

bool command_not_started(int status) {
    if (status == -1) return true;
    // The shell's own answers: 127 not found, 126 found but not runnable.
    return WIFEXITED(status) && (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126);
}

int _dos_findfirst(const char* path, int, find_t* found) {
    const char* slash = std::strrchr(path, '/');
    const char* last = slash ? slash + 1 : path;
    if (!std::strpbrk(last, "*?")) {
        if (!is_regular_file(path)) return -1;
        if (found) copy_cut(found->name, kMaxFile, last, std::strlen(last));
        return 0;
    }
    std::string dir = slash ? std::string(path, slash + 1) : std::string();
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!listing) return -1;
    int result = -1;
    while (const dirent* entry = ::readdir(listing)) {
        if (dos_match(last, entry->d_name) && is_regular_file(dir + entry->d_name)) {
            if (found) copy_cut(found->name, kMaxFile, entry->d_name, std::strlen(entry->d_name));
            result = 0;
            break;
        }
    }
    ::closedir(listing);
    return result;
}

void fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    const char* dot = std::strrchr(base, '.');
    const char* end = path + std::strlen(path);
    if (!dot) dot = end;
    copy_cut(drive, kMaxDrive, path, 0);
    copy_cut(dir, kMaxDir, path, base - path);
    copy_cut(name, kMaxFile, base, dot - base);
    copy_cut(ext, kMaxExt, dot, end - dot);
}

void dos_exit(int status) {
    console_backend().end_run(status & 0xFF);
    std::abort();  // a backend that came back from end_run
}

namespace {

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
    sigprocmask(SIG_SETMASK, &signals_before_deferral, nullptr);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
}

std::string system_error_text(int error) {
    return argument_to_cp932(std::strerror(error));
}
