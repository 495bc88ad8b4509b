#include "run/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/translation.h"
#include "menu/model.h"
#include "run/default_menu.h"
#include "run/program_texts.h"
#include "support/test_support.h"

namespace {

struct Outcome {
    std::string output;
    std::string errors;
    int status = -1;  // -1: start-up went on to the menu
};

// Runs start-up under a headless console, as `zel <arguments>` would.
Outcome start(Menu& menu, std::vector<std::string> arguments) {
    // A fresh Menu drops the options of the previous run; without it, a table case that sets a
    // colour would change the result of the next.
    menu = Menu{};
    std::vector<char*> argv{const_cast<char*>("zel")};
    // The pointers lead into the strings of the by-value vector, which must not be resized or
    // moved until start_up has returned.
    for (std::string& a : arguments) argv.push_back(a.data());
    // As in a real main, argv ends with a null pointer that argc leaves out, hence the "- 1"
    // below.
    argv.push_back(nullptr);
    Outcome run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        start_up(menu, static_cast<int>(argv.size()) - 1, argv.data());
    } catch (const ProgramExit& e) {
        run.status = e.status;
    }
    // Text still in the stdio buffers has to reach the captured streams before they are read back.
    std::fflush(stdout);
    std::fflush(stderr);
    run.output = testing::internal::GetCapturedStdout();
    run.errors = testing::internal::GetCapturedStderr();
    return run;
}

// Sets environment variables (nullptr: unset) for a test and gives them back afterwards.
class EnvironmentFor {
  public:
    EnvironmentFor(std::initializer_list<std::pair<const char*, const char*>> settings) {
        for (const auto& [name, value] : settings) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            set(name, value);
        }
    }
    ~EnvironmentFor() {
        for (const auto& [name, value] : saved_)
            set(name.c_str(), value ? value->c_str() : nullptr);
    }

  private:
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class StartUp : public testing::Test {
  protected:
    Menu menu;
    // One parent with one child; the child matters to option k, which stays 0 for a menu without
    // children.
    void SetUp() override { write_file(file, "#t\r\nparent x\r\n/child y\r\n"); }

    // The settings start-up sets, as text; the scratch directory shows as "@".
    std::string settings() {
        std::string chain_dir = menu.options.chain_dir;
        // The scratch directory's path differs between runs, so a matching prefix becomes "@". A
        // directory given with option d does not match and stays as it is.
        if (chain_dir.compare(0, dir.dir().size(), dir.dir()) == 0)
            chain_dir.replace(0, dir.dir().size(), "@");
        char text[2048];
        // Putting the settings into one string lets a single comparison also catch an option that
        // changes a setting it should leave alone.
        std::snprintf(
            text, sizeof text, "h%d l%d n%d d[%s] e[%s] k%d max%d/%d p%d t[%s] w%d x%d y%d",
            menu.options.highlight_colour, menu.options.low_colour, menu.options.normal_colour,
            chain_dir.c_str(), menu.options.editor_command, menu.options.no_parent_choice,
            menu.options.entry_limit, menu.options.list_limit, menu.options.c_pos,
            menu.options.title_replacement, menu.options.parent_line_first,
            menu.options.mouse_step_x, menu.options.mouse_step_y);
        return text;
    }

    HeadlessConsole console;
    ScratchDir dir;
    std::string file = dir.path("menu.dat");
    // No default menu unless a test puts one in this scratch configuration.
    std::string config = dir.path("config");
    EnvironmentFor no_default_menu{{"XDG_CONFIG_HOME", config.c_str()}};
};

TEST_F(StartUp, OptionsAreSelectedByTheirFirstByteAndLaterOnesOverride) {
    struct Case {
        std::vector<std::string> options;
        std::string settings;
    };
    // Numbers are read up to the first byte that does not fit: "x" gives 0, "x 7" gives 7 and
    // "cl+2z" gives 2. A colour option without h, l or n as its second letter changes nothing. The
    // text of d, e and t is whatever follows the letter, so "debug" sets the directory "ebug".
    // 70000 wraps to 70000 - 65536 = 4464. Options are case-sensitive, and v does nothing once a
    // menu file comes first.
    const Case cases[] = {
        {{}, "h7 l3 n6 d[@/] e[] k0 max21/21 p1 t[] w0 x20 y20"},
        {{"ch14", "cl1", "cn15"}, "h14 l1 n15 d[@/] e[] k0 max21/21 p1 t[] w0 x20 y20"},
        {{"c9", "c", "cx5"}, "h7 l3 n6 d[@/] e[] k0 max21/21 p1 t[] w0 x20 y20"},
        {{"x"}, "h7 l3 n6 d[@/] e[] k0 max21/21 p1 t[] w0 x0 y20"},
        {{"x 7", "y-5", "cl+2z"}, "h7 l2 n6 d[@/] e[] k0 max21/21 p1 t[] w0 x7 y-5"},
        {{"debug"}, "h7 l3 n6 d[ebug] e[] k0 max21/21 p1 t[] w0 x20 y20"},
        {{"d"}, "h7 l3 n6 d[] e[] k0 max21/21 p1 t[] w0 x20 y20"},
        {{"p3", "p5"}, "h7 l3 n6 d[@/] e[] k0 max21/21 p5 t[] w0 x20 y20"},
        {{"p70000"}, "h7 l3 n6 d[@/] e[] k0 max21/21 p4464 t[] w0 x20 y20"},  // 16-bit int
        {{"l", "w", "k"}, "h7 l3 n6 d[@/] e[] k1 max30/30 p1 t[] w1 x20 y20"},
        {{"tTITLE $", "evim -n"}, "h7 l3 n6 d[@/] e[vim -n] k0 max21/21 p1 t[TITLE $] w0 x20 y20"},
        {{"Q", "v", "-w", "/k", "", "fun", "zed", "Ch1"},
         "h7 l3 n6 d[@/] e[] k0 max21/21 p1 t[] w0 x20 y20"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Outcome run = start(menu, arguments);
        EXPECT_EQ(run.status, -1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(settings(), c.settings) << testing::PrintToString(c.options);
    }
}

// A later argument whose first byte names no option is said on standard error, one line each,
// and the run goes on to the menu as if it had not been given.
TEST_F(StartUp, AnArgumentNamingNoOptionIsSaidAndIgnored) {
    const std::string ignored = ": そのようなオプションはありません。無視します\n"_sj;
    Outcome run = start(menu, {file, "K", "k", "-w", "", "v", "cx5", "Ch1", "日本"});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, printed("zel: K" + ignored + "zel: -w" + ignored + "zel: Ch1" + ignored) +
                              "zel: 日本" + printed(ignored));
    EXPECT_EQ(settings(), "h7 l3 n6 d[@/] e[] k1 max21/21 p1 t[] w0 x20 y20");
}

TEST_F(StartUp, RecordsThePathAndLoadsTheMenu) {
    start(menu, {file, "tX"});
    EXPECT_EQ(std::string(menu.content.data_file), file);
    EXPECT_EQ(std::string(menu.options.command_line_file), file);
    // Index 0 counts the parents; item[1][1] below is the first child of the first parent.
    EXPECT_EQ(menu.content.entry_count[0], 1);
    EXPECT_STREQ(menu.content.item[1][1], "child");
    EXPECT_STREQ(menu.content.suffix_line, " ");
    write_file(dir.path("plain.dat"), "#title\r\nparent\r\n");
    // The same option k gives 1 with the fixture's file, which has a child.
    start(menu, {dir.path("plain.dat"), "k"});
    EXPECT_EQ(menu.options.no_parent_choice, 0);  // no child to choose instead
}

// The copy a cut-off rewrite in place left (read-only) is noted for the first screen, with the
// file it is put back over unless another menu file beside it shares the temporary name; a
// temporary file of a rename, which the next rewrite removes, is not noted.
TEST_F(StartUp, NotesACopyLeftBehindByACutOffRewrite) {
    struct Case {
        bool present;
        unsigned mode;
        bool other_menu;  // menu.txt beside menu.dat
        std::string noted;
        std::string noted_of;
    };
    const Case cases[] = {
        {false, 0, false, "", ""},
        {true, 0400, false, "menu.$$$", "menu.dat"},
        {true, 0400, true, "menu.$$$", ""},
        {true, 0600, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.other_menu ? " with menu.txt" : ""));
        std::filesystem::remove(dir.path("menu.$$$"));
        std::filesystem::remove(dir.path("menu.txt"));
        if (c.other_menu) write_file(dir.path("menu.txt"), "other\n");
        if (c.present) {
            write_file(dir.path("menu.$$$"), "#t\r\nparent x\r\n");
            ::chmod(dir.path("menu.$$$").c_str(), c.mode);
        }
        start(menu, {file});
        EXPECT_EQ(std::string(menu.content.left_behind), c.noted);
        EXPECT_EQ(std::string(menu.content.left_behind_of), c.noted_of);
    }
}

TEST_F(StartUp, LongTextOptionsAreCutAtACharacterBoundary) {
    // The kanji takes two bytes in Shift-JIS. The title would be 50 bytes long and 49 fit, so a
    // plain cut would leave half a character; the whole character goes and 48 bytes remain. The
    // editor and directory texts below are built the same way around their own limits.
    std::string title = std::string(48, 't') + "表"_sj;
    std::string editor = std::string(254, 'e') + "表"_sj;
    std::string directory = std::string(510, 'd') + "表"_sj;
    start(menu, {file, "t" + title, "e" + editor, "d" + directory});
    EXPECT_EQ(std::string(menu.options.title_replacement), std::string(48, 't'));
    EXPECT_EQ(std::string(menu.options.editor_command), std::string(254, 'e'));
    EXPECT_EQ(std::string(menu.options.chain_dir), std::string(510, 'd'));
    // Now 47 + 2 = 49 bytes fit exactly, so the kanji stays.
    start(menu, {file, "t" + std::string(47, 't') + "表"_sj});
    EXPECT_EQ(std::string(menu.options.title_replacement), std::string(47, 't') + "表"_sj);
}

// Option t comes typed in the terminal's charset (UTF-8 here); titles are Shift-JIS.
TEST_F(StartUp, TitleTextIsTakenFromTheTerminalsCharset) {
    struct Case {
        const char* option;
        const char* title_replacement;
    };
    // The Shift-JIS case is not valid UTF-8 and passes through unconverted, as does the truncated
    // character. The literal with "B" is split because a hex escape would otherwise take the B as
    // another digit.
    const Case cases[] = {
        {"t\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "日本語"_sj},
        {"t\xEF\xBD\xB1-\xE3\x80\x9C", "ｱ-～"_sj},  // half-width kana; the JIS wave dash
        {"tA\xF0\x9F\x98\x80\xC3\xA9"
         "B",
         "AB"},                       // what CP932 cannot hold is dropped
        {"t表示"_sj, "表示"_sj},      // already Shift-JIS: kept as it is
        {"tx\xE6\x97", "x\xE6\x97"},  // a character cut short: its bytes kept
    };
    // The "$" in the title line is where the text of option t goes, so the loaded title shows the
    // converted text too.
    write_file(file, "#[$]\r\nparent x\r\n");
    for (const Case& c : cases) {
        start(menu, {file, c.option});
        EXPECT_STREQ(menu.options.title_replacement, c.title_replacement) << c.option;
        EXPECT_EQ(std::string(menu.content.title[0]),
                  "[" + std::string(c.title_replacement) + "]\n")
            << c.option;
    }
}

// Standard output holds the option list, the help and the version, and nothing else: every
// message goes to standard error, says why, and ends the run as a failure.
TEST_F(StartUp, TextsAndStatusesOfTheEarlyEnds) {
    std::string too_long = dir.path(std::string(300, 'n') + ".dat");
    const std::string see_help = "詳しくは 'zel --help' を見てください。\n"_sj;
    const std::string no_option = "そのようなオプションはありません\n"_sj + see_help;
    struct Case {
        std::vector<std::string> arguments;
        std::string output;  // Shift-JIS, shown in the test's UTF-8 locale
        std::string errors;  // the same
        int status;
    };
    const Case cases[] = {
        {{},
         "",
         "zel: " + config + "/zel/menu.dat: " +
             "メニューファイルの指定がなく、ここにもありません\n"
             "'zel --init' で例のメニューをここに置き、そこから始められます。\n"
             "使い方: zel メニューファイル [オプション ...]\n"
             "        zel v | --help | --version | --init\n"_sj +
             see_help,
         255},
        {{"v"}, kOptionList, "", 0},
        {{"vanything", "k"}, kOptionList, "", 0},
        {{"vmenu.dat"}, kOptionList, "", 0},
        {{"--version", "k"}, "zel 0.22d\n", "", 0},
        {{"./--help"}, "", "zel: ./--help: そのようなファイルやディレクトリはありません\n"_sj, 255},
        {{"-h"}, "", "zel: -h: " + no_option, 255},
        {{"--helpx"}, "", "zel: --helpx: " + no_option, 255},
        {{"-", "k"}, "", "zel: -: " + no_option, 255},
        {{dir.path("missing.dat"), "v"},
         "",
         "zel: " + dir.path("missing.dat") + ": そのようなファイルやディレクトリはありません\n"_sj,
         255},
        {{dir.dir()}, "", "zel: " + dir.dir() + ": ディレクトリです\n"_sj, 255},
        {{"/dev/null"},
         "",
         "zel: /dev/null: 通常のファイルではありません（パイプやデバイスはメニューにできません）\n"_sj,
         255},
        {{too_long}, "", "zel: " + too_long + ": ファイル名が長すぎます\n"_sj, 255},
    };
    for (const Case& c : cases) {
        gotoxy(1, 1);
        cprintf("old screen");
        Outcome run = start(menu, c.arguments);
        EXPECT_EQ(run.output, printed(c.output)) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.errors, printed(c.errors)) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.arguments);
        // The option list is written after the screen has been cleared.
        if (c.output == kOptionList) {
            EXPECT_EQ(console.row_text(1), "");
        }
    }
}

// --help is a Linux usage text on standard output: the synopsis first, every option, the keys
// of the editing commands, the statuses and the manual.
TEST_F(StartUp, HelpIsAUsageTextOfOptionsKeysAndStatuses) {
    Outcome run = start(menu, {"--help", "k"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output.rfind(printed("使い方: zel メニューファイル [オプション ...]\n"_sj), 0),
              0u)
        << run.output;
    for (const char* part : {"  pN ", "  xN, yN ", "  chN clN cnN ",
                             "  w ",  "  e",       "  d",
                             "  t",   "  l ",      "  k ",
                             "  v ",  "  --init ", "Ins",
                             "F2",    "Del/F8",    "F5",
                             "F4",    "Esc",       "130",
                             "255",   "man zel"}) {
        EXPECT_NE(run.output.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(run.output.find("ZEL ver"), std::string::npos);  // not the DOS option list
}

// Without a name the default menu is opened as if it had been named; where none is found zel
// says where it looked, and without an absolute place to look it only says a menu is needed.
TEST_F(StartUp, WithoutANameTheDefaultMenuIsOpened) {
    const std::string home = dir.path("home");
    const std::string in_config = config + "/zel/menu.dat";
    const std::string in_home = home + "/.config/zel/menu.dat";
    struct Case {
        const char* xdg_config_home;
        const char* home;
        std::string opened;  // empty: none, the run ends with status 255
        std::string looked_at;
    };
    const Case cases[] = {
        {config.c_str(), home.c_str(), in_config, ""},
        {"", home.c_str(), in_home, ""},  // empty or relative: $HOME/.config
        {"config", home.c_str(), in_home, ""},
        {nullptr, home.c_str(), in_home, ""},
        {config.c_str(), nullptr, in_config, ""},
        {nullptr, "home", "", ""},
        {nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg_config_home ? c.xdg_config_home : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        EnvironmentFor environment{{"XDG_CONFIG_HOME", c.xdg_config_home}, {"HOME", c.home}};
        std::filesystem::remove_all(config);
        std::filesystem::remove_all(home);
        if (!c.opened.empty()) {
            // Missing first: zel names the place it looked at.
            Outcome missing = start(menu, {});
            EXPECT_EQ(missing.status, 255);
            EXPECT_EQ(missing.errors.rfind("zel: " + c.opened + ": ", 0), 0u) << missing.errors;
            std::filesystem::create_directories(std::filesystem::path(c.opened).parent_path());
            write_file(c.opened, "#t\r\nparent x\r\n");
        }
        Outcome run = start(menu, {});
        EXPECT_EQ(run.status, c.opened.empty() ? 255 : -1) << run.errors;
        EXPECT_EQ(run.output, "");
        if (c.opened.empty()) {
            EXPECT_EQ(run.errors.rfind(printed("zel: メニューファイルが必要です。\n"_sj), 0), 0u)
                << run.errors;
            continue;
        }
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(std::string(menu.content.data_file), c.opened);
        EXPECT_EQ(std::string(menu.options.chain_dir),
                  std::filesystem::path(c.opened).parent_path().string() + "/");
        EXPECT_EQ(menu.content.entry_count[0], 1);
    }
}

// A default menu that is there but cannot be read fails as the same file named would.
TEST_F(StartUp, ADefaultMenuThatCannotBeReadFailsAsWhenNamed) {
    std::filesystem::create_directories(config + "/zel/menu.dat");
    Outcome run = start(menu, {});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.errors, "zel: " + config + "/zel/menu.dat: " + system_reason(EISDIR) + "\n");
}

// --init copies the example menu, making the directories it needs, and never writes over
// anything already there.
TEST_F(StartUp, StartingAMenuCopiesTheStarterAndNeverOverwrites) {
    const std::string starter = dir.path("starter.dat");
    const std::string starter_bytes = "#例\n<一> ls\n";
    write_file(starter, starter_bytes);
    const std::string menu_path = config + "/deep/zel/menu.dat";
    const std::string target = dir.path("target.dat");
    const std::string already_there =
        "zel: " + menu_path + ": " + printed("すでにあります。そのままにしました\n"_sj);
    struct Case {
        const char* name;
        std::function<void()> before;
        std::string from;
        std::string errors;  // empty: copied
        std::string left;    // what the menu path holds afterwards; "-": nothing there
    };
    const Case cases[] = {
        {"fresh", [&] { std::filesystem::remove_all(config); }, starter, "", starter_bytes},
        {"a file there", [&] { write_file(menu_path, "mine\n"); }, starter, already_there,
         "mine\n"},
        {"a dangling link there", [&] { std::filesystem::create_symlink(target, menu_path); },
         starter, already_there, "-"},
        {"no starter", [] {}, dir.path("none.dat"),
         "zel: " + dir.path("none.dat") + ": " + system_reason(ENOENT) + "\n", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config + "/deep/zel");
        c.before();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = start_menu_from(c.from, menu_path);
        const std::string output = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.errors.empty() ? 0 : 255);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(output.find(menu_path) != std::string::npos, c.errors.empty()) << output;
        if (c.left == "-")
            EXPECT_FALSE(std::filesystem::exists(menu_path));
        else
            EXPECT_EQ(read_file(menu_path), c.left);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // The directories made for it are the user's alone.
    std::filesystem::remove_all(config);
    testing::internal::CaptureStdout();
    EXPECT_EQ(start_menu_from(starter, menu_path), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::filesystem::status(config + "/deep").permissions(),
              std::filesystem::perms::owner_all);
}

// A file where a directory must be made stops the copy with the reason, and nothing is written.
TEST_F(StartUp, StartingAMenuUnderAFileSaysWhy) {
    const std::string starter = dir.path("starter.dat");
    write_file(starter, "#t\n");
    write_file(config, "not a directory\n");
    testing::internal::CaptureStderr();
    const int status = start_menu_from(starter, config + "/zel/menu.dat");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 255);
    EXPECT_EQ(errors, "zel: " + config + "/zel: " + system_reason(ENOTDIR) + "\n");
    EXPECT_EQ(read_file(config), "not a directory\n");
}

}  // namespace
