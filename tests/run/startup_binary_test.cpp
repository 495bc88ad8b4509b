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
#include <filesystem>
#include <ostream>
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

// Where standard output goes: a file read back, a full disk, or nowhere (closed).
enum class Output { file, full, closed };

// build/zel with what it reads beside it (its catalogues, the starter) copied where any user
// can reach them: the build tree may lie where another user cannot go (a mode-700 home), and a
// zel that cannot read its catalogue would speak English.
const std::string& binary_for_anyone() {
    static ScratchDir dir;
    static const std::string binary = [] {
        namespace fs = std::filesystem;
        const fs::path built = ZEL_BINARY;
        fs::copy_file(built, dir.path("zel"));
        for (const char* beside : {"locale", "share"})
            if (fs::exists(built.parent_path() / beside))
                fs::copy(built.parent_path() / beside, dir.path(beside),
                         fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.dir()))
            fs::permissions(entry.path(),
                            entry.is_directory()
                                ? fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec
                                : fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::replace);
        fs::permissions(dir.path("zel"),
                        fs::perms::others_exec | fs::perms::group_exec | fs::perms::owner_exec,
                        fs::perm_options::add);
        fs::permissions(dir.dir(), fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
        return dir.path("zel");
    }();
    return binary;
}

// Runs build/zel in a session of its own with standard input from /dev/null and the locale given
// (nullptr: none chosen), as another user when asked and run as root, waiting at most ten
// seconds. The default menu is looked for in `config` (XDG_CONFIG_HOME), an empty scratch
// directory unless given.
Finished run_zel(const std::vector<std::string>& arguments, const char* locale,
                 bool as_nobody = false, Output to = Output::file, const std::string& config = "") {
    ScratchDir files;
    const std::string out = files.path("stdout"), err = files.path("stderr");
    const bool nobody = as_nobody && getuid() == 0;
    const int binary = open(nobody ? binary_for_anyone().c_str() : ZEL_BINARY, O_RDONLY);
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        if (to == Output::full) dup2(open("/dev/full", O_WRONLY), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        if (to == Output::closed) close(1);
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"})
            unsetenv(variable);
        if (locale) setenv("LC_ALL", locale, 1);
        setenv("XDG_CONFIG_HOME", (config.empty() ? files.path("config") : config).c_str(), 1);
        if (nobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(ZEL_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        fexecve(binary, argv.data(), environ);
        _exit(127);
    }
    close(binary);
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

void PrintTo(const Locale& locale, std::ostream* out) {
    *out << "LC_ALL=" << (locale.lc_all ? locale.lc_all : "(unset)");
}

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
         "zel: " + dir.path("config") + "/zel/menu.dat: " +
             text("メニューファイルの指定がなく、ここにもありません\n"
                  "'zel --init' で例のメニューをここに置き、そこから始められます。\n"
                  "使い方: zel メニューファイル [オプション ...]\n"
                  "        zel v | --help | --version | --init\n",
                  "no menu file given, and none here\n"
                  "'zel --init' puts the example menu there to start from.\n"
                  "Usage: zel MENUFILE [OPTION ...]\n"
                  "       zel v | --help | --version | --init\n") +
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
        Finished zel =
            run_zel(c.arguments, locale.lc_all, c.as_nobody, Output::file, dir.path("config"));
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

// Nothing asked for is reported as written when it was not: a full disk or a closed standard
// output ends with the reason and status 255, as a chosen line does.
TEST(AskedForTexts, ThatCannotBeWrittenFailWithTheReasonAndStatus255) {
    struct Case {
        const char* argument;
        Output to;
        std::string reason;
    };
    const Case cases[] = {
        {"--version", Output::full, "No space left on device"},
        {"--help", Output::full, "No space left on device"},
        {"v", Output::full, "No space left on device"},
        {"--version", Output::closed, "Bad file descriptor"},
        {"v", Output::closed, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const Finished zel = run_zel({c.argument}, "C", false, c.to);
        EXPECT_EQ(zel.errors, "zel: write error: " + c.reason + "\n");
        EXPECT_EQ(zel.status, 255);
    }
}

// A name from outside that holds control bytes is quoted in the message: nothing of it drives
// the terminal that shows standard error.
TEST(HostileNames, AreShownQuotedInMessages) {
    ScratchDir dir;
    const std::string hostile = dir.dir() + "/\x1b]0;PWN\x07\xc2\x9b.dat";
    const std::string quoted = "'" + dir.dir() + "/'$'\\033'']0;PWN'$'\\a\\302\\233''.dat'";
    struct Case {
        std::string argument;
        std::string errors;
    };
    const Case cases[] = {
        {hostile, "zel: " + quoted + ": No such file or directory\n"},
        {"-\x1b[2J",
         "zel: '-'$'\\033''[2J': no such option\n"
         "Try 'zel --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        const Finished zel = run_zel({c.argument}, "C");
        EXPECT_EQ(zel.errors, c.errors);
        EXPECT_EQ(zel.status, 255);
    }
}

// `zel --init` puts the example menu where `zel` alone then opens it (here it goes on to look
// for a terminal: the menu was read); a second --init changes nothing.
TEST(DefaultMenu, InitStartsTheMenuThatZelAloneOpens) {
    ScratchDir config;
    const std::string menu = config.path("zel/menu.dat");
    const std::string starter = read_file(std::string(ZEL_SOURCE_DIR) + "/examples/menu-utf8.dat");
    const Finished init = run_zel({"--init"}, "C", false, Output::file, config.dir());
    EXPECT_EQ(init.status, 0) << init.errors;
    EXPECT_EQ(init.output, "zel: " + menu +
                               ": the example menu is here now; 'zel' opens it, any editor "
                               "changes it\n");
    EXPECT_EQ(read_file(menu), starter);

    const Finished alone = run_zel({}, "C", false, Output::file, config.dir());
    EXPECT_EQ(alone.errors, "zel: /dev/tty: no terminal to show the menu on\n");
    EXPECT_EQ(alone.status, 255);

    write_file(menu, "#mine\n");
    const Finished again = run_zel({"--init", "k"}, "C", false, Output::file, config.dir());
    EXPECT_EQ(again.status, 255);
    EXPECT_EQ(again.errors, "zel: " + menu + ": already there; left as it is\n");
    EXPECT_EQ(read_file(menu), "#mine\n");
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
