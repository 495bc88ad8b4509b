// zel's start-up on a real terminal: the texts it writes before any menu, and their statuses.
#include <filesystem>
#include <string>

#include "charset/sjis_literal.h"
#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

const std::string kOptionList = utf8(
    u8"--- ZEL ver 0.22d ｺﾏﾝﾄﾞﾗｲﾝ ｵﾌﾟｼｮﾝ一覧 ---\n"
    u8" zel FILE.NAME [v][p*][x**][y**][ch*][cl*][cn*][w][e**][d][t**][l][k]\n"
    u8" FILE.NEME   データーファイルを指定します（必須)\n"
    u8"           ＊　以下のオプションは、\"/\"や\"-\"を付けず、\n"
    u8"               半角小文字で指定してください。\n"
    u8"\n"
    u8" v      :  ﾊﾞｰｼﾞｮﾝを表示し終了。今のモード\n"
    u8" p*     :  起動時*番目のデーターを示します。\n"
    u8" x**/y**:  マウスの感度を調整します。5-100位で調整してください。\n"
    u8"           デフォルトはx/yとも20です。\n"
    u8"ch/cl/cn:  表示色の指定ができます。遊んでください。(^^ゞ\n"
    u8" w      :  子データー選択時に親データーも書き出し、その後に子データーを\n"
    u8"           書き出します。デフォルトでは、選択データーのみ書き出します。\n"
    u8" e**    :  左右ボタン同時クリックで、現在のファイルを指定エディタで開きます。\n"
    u8"　　　　　 　cf.　evzibmj　（dos/v版Vzエディタの場合）\n"
    u8" d####  :  選択データー中に?***.*** の書き込みが有った場合、\n"
    u8"           データーファイルを、####****.***に取り替えます。\n"
    u8"           デフォルトでは、現在のファイルのディレクトリになります。\n"
    u8"             cf.  de:\\kdt\\zeldat\\ \n"
    u8" t****  :  タイトル文中の\"$\"を****と置き換えます。\n"
    u8" l      :  dos/v 800*600モード用　親子共２０アイテムの制限を２９にします。\n"
    u8" k      :  親アイテムを選択不可とする。\n");

struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;  // standard output, UTF-8 (the pane's locale)
    std::string errors;  // standard error, the same
    int status;
    std::vector<std::string> environment = {};
};

class StartUp : public testing::TestWithParam<std::string> {};

TEST_P(StartUp, WritesItsTextsAndEndsWithTheirStatus) {
    // No default menu: a home without one.
    const std::vector<std::string> no_default = {"HOME=/nonexistent", "XDG_CONFIG_HOME="};
    const std::string usage = utf8(
        u8"zel: /nonexistent/.config/zel/menu.dat: "
        u8"メニューファイルの指定がなく、ここにもありません\n"
        u8"'zel --init' で例のメニューをここに置き、そこから始められます。\n"
        u8"使い方: zel メニューファイル [オプション ...]\n"
        u8"        zel v | --help | --version | --init\n"
        u8"詳しくは 'zel --help' を見てください。\n");
    const std::string english_usage =
        "zel: /nonexistent/.config/zel/menu.dat: no menu file given, and none here\n"
        "'zel --init' puts the example menu there to start from.\n"
        "Usage: zel MENUFILE [OPTION ...]\n"
        "       zel v | --help | --version | --init\n"
        "Try 'zel --help' for more information.\n";
    const std::vector<StartCase> cases = {
        {"no argument", {}, "", usage, 255, no_default},
        {"v", {"v"}, kOptionList, "", 0},
        {"a path beginning with v", {"vmenu.dat", "k"}, kOptionList, "", 0},
        {"a missing file",
         {"missing.dat"},
         "",
         utf8(u8"zel: missing.dat: そのようなファイルやディレクトリはありません\n"),
         255},
        // No locale chosen at all: English, though the terminal is taken for a UTF-8 one.
        {"no locale chosen",
         {},
         "",
         english_usage,
         255,
         {"LANG=", "LC_ALL=", "LC_CTYPE=", "LANGUAGE=", "HOME=/nonexistent", "XDG_CONFIG_HOME="}},
        // A locale of no language zel knows: English words, and English reasons with them.
        {"C.UTF-8",
         {"missing.dat", "K"},
         "",
         "zel: K: unknown option, ignored\nzel: missing.dat: No such file or directory\n",
         255,
         {"LANGUAGE="}},
        {"the C locale",
         {"missing.dat"},
         "",
         "zel: missing.dat: No such file or directory\n",
         255,
         {"LANG=C", "LC_ALL=C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.environment = c.environment;
        TmuxSession zel(c.arguments, options);
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.standard_output(), c.output);
        EXPECT_EQ(zel.standard_error(), c.errors);
        EXPECT_EQ(zel.status(), c.status);
        // Nothing here needs the terminal: it is left exactly as it was.
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
        EXPECT_EQ(zel.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0");
    }
}

// A terminal that cannot place the cursor is told so in one line naming TERM, before anything
// is drawn: the pane stays empty, its modes untouched, standard output empty.
TEST_P(StartUp, ATerminalThatCannotPlaceTheCursorIsRefusedBeforeAnythingIsDrawn) {
    struct Case {
        const char* term;
        std::string errors;
    };
    const Case cases[] = {
        {"dumb", utf8(u8"zel: TERM=dumb: この端末はカーソルを動かせません\n")},
        {"no-such-terminal",
         utf8(u8"zel: TERM=no-such-terminal: この端末の terminfo の記述がありません\n")},
        {"", utf8(u8"zel: TERM: 設定されていません\n")},
        // A TERM that would set the window's title is shown, not obeyed.
        {"x\x1b]0;PWN\x07",
         utf8(u8"zel: 'TERM=x'$'\\033'']0;PWN'$'\\a': この端末の terminfo の記述がありません\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.start = false;
        options.environment = {std::string("TERM=") + c.term};
        TmuxSession zel({"menu.dat"}, options);
        write_file(zel.path("menu.dat"), "#title\nitem echo item\n");
        zel.start();
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.status(), 255);
        EXPECT_EQ(zel.standard_output(), "");
        EXPECT_EQ(zel.standard_error(), c.errors);
        EXPECT_EQ(zel.screen_text().find_first_not_of('\n'), std::string::npos)
            << zel.screen_text();
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
        EXPECT_EQ(zel.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0");
    }
}

// Option t typed in the terminal's charset shows in the title like the file's own Shift-JIS text.
TEST_P(StartUp, TitleTextTypedInTheTerminalIsShownInTheTitle) {
    TmuxOptions options = TmuxOptions::with_term(GetParam());
    options.start = false;
    TmuxSession zel({"menu.dat", utf8(u8"t日本語")}, options);
    write_file(zel.path("menu.dat"), "#[$]\n表 echo table\n"_sj);
    zel.start();
    ASSERT_TRUE(zel.wait_for(utf8(u8" 1:表")));
    EXPECT_EQ(zel.row(1), utf8(u8"[日本語]"));
    zel.send_text("01");
    ASSERT_TRUE(zel.wait_exit());
    EXPECT_EQ(zel.standard_output(), "0/1 表 echo table  \n"_sj);  // data: Shift-JIS
    EXPECT_EQ(zel.status(), 1);
}

// zel in `dir` under strace, its openat and write calls (whole strings) going to dir/trace.
TmuxOptions traced_options(const ScratchDir& dir, const std::string& term) {
    write_file(dir.path("traced.sh"),
               "#!/bin/sh\nexec strace -f -qq -s 4096 -e trace=openat,write -o trace '" +
                   std::string(ZEL_BINARY) + "' \"$@\"\n");
    std::filesystem::permissions(dir.path("traced.sh"), std::filesystem::perms::owner_all);
    TmuxOptions options = TmuxOptions::with_term(term);
    options.dir = dir.dir();
    options.binary = dir.path("traced.sh");
    options.start = false;
    return options;
}

// The search opens C/Migemo and PCRE2 when it starts, and only when there is a dictionary to
// read readings from.
TEST_P(StartUp, TheSearchOpensItsLibrariesOnlyWithADictionary) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string matched;  // what "ookii" finds
        bool opened;
    };
    const Case cases[] = {
        {"with the dictionary", {}, utf8(u8"<大きい順>"), true},
        {"without", {"ZEL_MIGEMO_DICT=/nonexistent/migemo-dict"}, "ookii", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_file(dir.path("menu.dat"),
                   read_file(std::string(ZEL_SOURCE_DIR) + "/examples/menu.dat"));
        TmuxOptions options = traced_options(dir, GetParam());
        options.environment = c.environment;
        TmuxSession traced({"menu.dat"}, options);
        traced.start();
        ASSERT_TRUE(traced.wait_for("1:<"));
        traced.send_text("/ookii");
        ASSERT_TRUE(traced.wait_for(c.matched));
        traced.send_keys({"C-c"});
        ASSERT_TRUE(traced.wait_exit());
        const std::string trace = read_file(dir.path("trace"));
        for (const char* library : {"libmigemo.so.1", "libpcre2-8.so.0"})
            EXPECT_EQ(trace.find(library) != std::string::npos, c.opened) << library;
        EXPECT_EQ(traced.standard_error(), "");
    }
}

// The first screen loads only what it draws and goes out in one write: modes, the width
// question, the clearing and every item. The search's libraries, libacl and the modules of a
// charset conversion are not opened on a UTF-8 terminal, from either form of menu file.
TEST_P(StartUp, TheFirstScreenLoadsOnlyWhatItDrawsAndGoesOutInOneWrite) {
    struct Form {
        const char* name;
        std::string menu;
    };
    const Form forms[] = {{"Shift-JIS", "#題\n表 echo 1\n終わり echo 2\n"_sj},
                          {"UTF-8", utf8(u8"#題\n表 echo 1\n終わり echo 2\n")}};
    for (const auto& [form, menu] : forms) {
        SCOPED_TRACE(form);
        ScratchDir dir;
        write_file(dir.path("menu.dat"), menu);
        TmuxSession traced({"menu.dat"}, traced_options(dir, GetParam()));
        traced.start();
        ASSERT_TRUE(traced.wait_for(utf8(u8" 2:終わり")));
        traced.send_keys({"Enter"});
        ASSERT_TRUE(traced.wait_exit());
        const std::string trace = read_file(dir.path("trace"));
        for (const char* library : {"libmigemo", "libpcre2", "libacl", "gconv/CP932", "gconv/EUC"})
            EXPECT_EQ(trace.find(library), std::string::npos) << library << "\n" << trace;
        // The first write to the terminal (opened after the menu is read) holds the whole first
        // screen.
        const std::size_t terminal = trace.find("\"/dev/tty\"");
        ASSERT_NE(terminal, std::string::npos) << trace;
        const std::size_t opened = trace.find("= ", terminal) + 2;
        const std::string fd = trace.substr(opened, trace.find('\n', opened) - opened);
        const std::size_t first_write = trace.find(" write(" + fd + ", ", terminal);
        ASSERT_NE(first_write, std::string::npos) << trace;
        const std::string line =
            trace.substr(first_write, trace.find('\n', first_write) - first_write);
        EXPECT_NE(line.find("\\33[?1049h"), std::string::npos) << line;
        EXPECT_NE(line.find("\\33[6n"), std::string::npos) << line;
        EXPECT_NE(line.find("2:\\347\\265\\202\\343\\202\\217\\343\\202\\212"), std::string::npos)
            << line;  // "2:終わり", as strace shows it
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, StartUp, testing::ValuesIn(kTerminalTypes), terminal_name);

}  // namespace
