// The zel binary with no terminal at all: standard output a pipe, no controlling terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "charset/sjis_literal.h"
#include "run/program_texts.h"
#include "support/test_support.h"

namespace {

// Milliseconds on the monotonic clock (<chrono> holds text this file's charset cannot).
long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

struct Finished {
    std::string output;
    int status = -1;  // -1: did not end in time
};

// Runs build/zel in a session of its own with standard input from /dev/null and the locale given
// (nullptr: none chosen), waiting at most ten seconds.
Finished run_zel(const std::vector<std::string>& arguments, const char* locale) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(null, 2);
        close(out[0]);
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"})
            unsetenv(variable);
        if (locale) setenv("LC_ALL", locale, 1);
        std::vector<char*> argv{const_cast<char*>(ZEL_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZEL_BINARY, argv.data());
        _exit(127);
    }
    close(out[1]);
    Finished result;
    long long deadline = now_ms() + 10000;
    for (;;) {
        int left = static_cast<int>(deadline - now_ms());
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char buf[4096];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int wait_status = 0;
    while (waitpid(child, &wait_status, WNOHANG) == 0) {
        if (now_ms() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &wait_status, 0);
            return result;
        }
        usleep(10000);
    }
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    return result;
}

TEST(ZelWithoutATerminal, WritesItsTextsAndEndsWithTheirStatus) {
    ScratchDir dir;
    // A path is written as the host gives it; only the program's own texts are converted.
    const std::string japanese_path = dir.path("\xE6\x97\xA5\xE6\x9C\xAC.dat");  // 日本 in UTF-8
    struct Case {
        std::vector<std::string> arguments;
        std::string path;  // written before the text
        std::string text;  // Shift-JIS
        int status;
    };
    const Case cases[] = {
        {{}, "", "データーファイル名が必要です。\n"_sj, 0},
        {{"v"}, "", kOptionList, 0},
        {{"vanything"}, "", kOptionList, 0},
        {{"--help"}, "", kOptionList, 0},
        {{"--version"}, "", "zel 0.22d\n", 0},
        {{dir.path("missing.dat")}, dir.path("missing.dat"), " がないよ？\n"_sj, 255},
        {{japanese_path}, japanese_path, " がないよ？\n"_sj, 255},
        {{"/dev/null"}, "/dev/null", " がないよ？\n"_sj, 255},  // no file to go back into
    };
    struct Locale {
        const char* lc_all;  // nullptr: no locale chosen at all
        bool utf8;
    };
    // A locale that cannot hold the texts gets them in Shift-JIS; a run without any locale
    // chosen takes the terminal for the UTF-8 one it nearly always is.
    for (Locale locale : {Locale{"C", false}, Locale{"C.UTF-8", true}, Locale{nullptr, true}}) {
        const char* name = locale.lc_all ? locale.lc_all : "(none)";
        for (const Case& c : cases) {
            Finished zel = run_zel(c.arguments, locale.lc_all);
            std::string expected = c.path + (locale.utf8 ? printed(c.text) : c.text);
            EXPECT_EQ(zel.output, expected) << name << testing::PrintToString(c.arguments);
            EXPECT_EQ(zel.status, c.status) << name << testing::PrintToString(c.arguments);
        }
    }
}

}  // namespace
