// The zel binary with no terminal at all: standard output and error files, no controlling
// terminal, in the locales a user may have.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <utility>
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
    std::string errors;
    int status = -1;  // -1: did not end in time
};

// The uid and gid of "nobody", which a run as root takes to meet a file it may not read.
constexpr uid_t kNobody = 65534;

// Runs build/zel in a session of its own with standard input from /dev/null and the locale given
// (nullptr: none chosen), as another user when asked and run as root, waiting at most ten
// seconds.
Finished run_zel(const std::vector<std::string>& arguments, const char* locale,
                 bool as_nobody = false) {
    ScratchDir files;
    const std::string out = files.path("stdout"), err = files.path("stderr");
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"})
            unsetenv(variable);
        if (locale) setenv("LC_ALL", locale, 1);
        if (as_nobody && getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(ZEL_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZEL_BINARY, argv.data());
        _exit(127);
    }
    Finished result;
    const long long deadline = now_ms() + 10000;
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
    result.output = read_file(out);
    result.errors = read_file(err);
    return result;
}

// UTF-8 text in another charset.
std::string in_charset(std::string text, const char* charset) {
    return converted(std::move(text), "UTF-8", charset);
}

bool locale_exists(const char* name) {
    locale_t found = newlocale(LC_ALL_MASK, name, nullptr);
    if (found) freelocale(found);
    return found != nullptr;
}

// A locale, and what zel's messages look like in it.
struct Locale {
    const char* lc_all;   // nullptr: no locale chosen at all
    const char* charset;  // of the texts shown; nullptr: ASCII alone
    bool japanese;        // zel's words, and the C library's with them; else English
};

std::string locale_name(const testing::TestParamInfo<Locale>& info) {
    std::string name = info.param.lc_all ? info.param.lc_all : "none";
    for (char& c : name)
        if (c == '.' || c == '-') c = '_';
    return name;
}

class Messages : public testing::TestWithParam<Locale> {};

// Standard output holds nothing but what was asked for (the option list, the help, the version);
// every failure is a line on standard error that names the path and says why, in the locale's
// language, and ends with status 255.
TEST_P(Messages, GoToStandardErrorWithTheReasonAndStatus255) {
    const Locale locale = GetParam();
    if (locale.lc_all && !locale_exists(locale.lc_all))
        GTEST_SKIP() << locale.lc_all << " is not generated (make test generates it)";
    ScratchDir dir;
    const std::string missing = dir.path("missing.dat");
    const std::string unreadable = dir.path("unreadable.dat");
    write_file(unreadable, "#t\nitem x\n");
    chmod(unreadable.c_str(), 0);
    chmod(dir.dir().c_str(), 0755);
    const std::string fifo = dir.path("fifo.dat");
    mkfifo(fifo.c_str(), 0600);
    // A path is written as the host gives it; only the program's own texts are converted.
    const std::string japanese_path = dir.path("\xE6\x97\xA5\xE6\x9C\xAC.dat");  // 日本 in UTF-8

    // Never two languages in one message: the C library's words go with zel's.
    auto text = [&](const char* ja, const char* en) {
        return locale.japanese ? in_charset(ja, locale.charset) : std::string(en);
    };
    const std::string see_help = text("詳しくは 'zel --help' を見てください。\n",
                                      "Try 'zel --help' for more information.\n");
    const std::string not_regular =
        text("通常のファイルではありません（パイプやデバイスはメニューにできません）\n",
             "not a regular file (a pipe or a device cannot be a menu)\n");
    const std::string menu = dir.path("menu.dat");
    write_file(menu, "#t\nitem x\n");
    const std::string no_such_file =
        text("そのようなファイルやディレクトリはありません\n", "No such file or directory\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
        bool as_nobody = false;
    };
    const Case cases[] = {
        {{},
         "zel: " + text("メニューファイルが必要です。\n", "a menu file is needed\n") +
             text("使い方: zel メニューファイル [オプション ...]\n"
                  "        zel v | --help | --version\n",
                  "Usage: zel MENUFILE [OPTION ...]\n"
                  "       zel v | --help | --version\n") +
             see_help},
        {{missing}, "zel: " + missing + ": " + no_such_file},
        {{japanese_path}, "zel: " + japanese_path + ": " + no_such_file},
        {{dir.dir(), "k"},
         "zel: " + dir.dir() + ": " + text("ディレクトリです\n", "Is a directory\n")},
        {{unreadable},
         "zel: " + unreadable + ": " + text("許可がありません\n", "Permission denied\n"),
         true},
        {{"/dev/null"}, "zel: /dev/null: " + not_regular},
        {{fifo}, "zel: " + fifo + ": " + not_regular},  // not waited on for a writer
        {{"-h"},
         "zel: -h: " + text("そのようなオプションはありません\n", "no such option\n") + see_help},
        // Said, and the run goes on: here to find no terminal.
        {{menu, "K", "k"},
         "zel: K: " +
             text("そのようなオプションはありません。無視します\n", "unknown option, ignored\n") +
             "zel: /dev/tty: " +
             text("メニューを表示する端末がありません\n", "no terminal to show the menu on\n")},
        {{"--bogus", "k"},
         "zel: --bogus: " + text("そのようなオプションはありません\n", "no such option\n") +
             see_help},
    };
    for (const Case& c : cases) {
        if (c.as_nobody && getuid() != 0 && access(unreadable.c_str(), R_OK) == 0) continue;
        Finished zel = run_zel(c.arguments, locale.lc_all, c.as_nobody);
        EXPECT_EQ(zel.output, "") << testing::PrintToString(c.arguments);
        EXPECT_EQ(zel.errors, c.errors) << testing::PrintToString(c.arguments);
        EXPECT_EQ(zel.status, 255) << testing::PrintToString(c.arguments);
    }
}

// What is asked for goes to standard output with status 0. The option list of `v` is the DOS
// one byte for byte: in Shift-JIS where the locale cannot show it. The help is plain English
// there, and Japanese in the locale's charset elsewhere.
TEST_P(Messages, AskedForTextsGoToStandardOutputWithStatus0) {
    const Locale locale = GetParam();
    if (locale.lc_all && !locale_exists(locale.lc_all))
        GTEST_SKIP() << locale.lc_all << " is not generated (make test generates it)";
    const std::string option_list =
        locale.charset ? in_charset(printed(kOptionList), locale.charset) : kOptionList;
    const std::string help_start =
        locale.japanese
            ? in_charset("使い方: zel メニューファイル [オプション ...]\n", locale.charset)
            : "Usage: zel MENUFILE [OPTION ...]\n";
    const Finished v = run_zel({"v"}, locale.lc_all);
    EXPECT_EQ(v.output, option_list);
    EXPECT_EQ(v.errors, "");
    EXPECT_EQ(v.status, 0);
    const Finished help = run_zel({"--help"}, locale.lc_all);
    EXPECT_EQ(help.output.rfind(help_start, 0), 0u) << help.output;
    EXPECT_EQ(help.output.find("\x1b"), std::string::npos);
    if (!locale.japanese) {
        for (unsigned char c : help.output) EXPECT_LT(c, 0x80) << help.output;
    }
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.status, 0);
    const Finished version = run_zel({"--version"}, locale.lc_all);
    EXPECT_EQ(version.output, "zel 0.22d\n");
    EXPECT_EQ(version.status, 0);
}

// A run without any locale chosen takes the terminal for the UTF-8 one it nearly always is, and
// speaks English. A locale of a language zel has no texts for (German) gets English, the C
// library's words too, though it has German ones.
INSTANTIATE_TEST_SUITE_P(
    Locales, Messages,
    testing::Values(Locale{"C", nullptr, false}, Locale{"POSIX", nullptr, false},
                    Locale{"C.UTF-8", "UTF-8", false}, Locale{nullptr, "UTF-8", false},
                    Locale{"en_US.UTF-8", "UTF-8", false}, Locale{"de_DE.UTF-8", "UTF-8", false},
                    Locale{"ja_JP.UTF-8", "UTF-8", true}, Locale{"ja_JP.EUC-JP", "EUC-JP", true}),
    locale_name);

}  // namespace
