// The menu on a real terminal: the first screen, the DOS cell grid with Japanese text, resizes,
// control bytes from data, and the terminal given back on every way out.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "charset/sjis_literal.h"
#include "support/test_support.h"
#include "support/two_encodings.h"
#include "tmux/tmux_harness.h"

namespace {

// Terminal cells before `needle` in a captured row, +1: the 1-based column where it starts;
// 0 when absent. The widths are those of the texts these tests show on tmux: ASCII, "★" (an
// ambiguous character, one column on tmux) and half-width katakana one cell, the rest two.
int column_of(const std::string& row, const std::string& needle) {
    const std::size_t at = row.find(needle);
    if (at == std::string::npos) return 0;
    int column = 1;
    for (std::size_t k = 0; k < at;) {
        const auto lead = static_cast<unsigned char>(row[k]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t j = 1; j < length && k + j < row.size(); ++j)
            c = (c << 6) | (static_cast<unsigned char>(row[k + j]) & 0x3F);
        column += (c < 0x80 || c == 0x2605 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
        k += length;
    }
    return column;
}

const char* const kModes = "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_flag}";
const char* const kGivenBack = "0 1 0 0";

class MenuOnTerminal : public testing::TestWithParam<std::string> {
  protected:
    // zel on `menu` (the file's bytes), started once the file is in place.
    std::unique_ptr<TmuxSession> start(const std::string& menu) {
        return start_on_menu(menu, TmuxOptions::with_term(GetParam()));
    }
    std::unique_ptr<TmuxSession> start_example() {
        return start(read_file(std::string(ZEL_SOURCE_DIR) + "/examples/menu.dat"));
    }
};

TEST_P(MenuOnTerminal, ExampleMenuFirstScreen) {
    auto zel = start_example();
    ASSERT_TRUE(zel->wait_for("1:<"));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->row(1), utf8(u8"  よく使うコマンド  ★  <ファイル> ★"));
    EXPECT_EQ(zel->row(3), utf8(u8" 1:<ファイル>        2:<大きい順>"));
    // The menu owns the alternate screen with the cursor hidden and any-motion mouse tracking
    // in the SGR form.
    EXPECT_EQ(zel->display("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"),
              "1 0 1 1");
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
}

// The starter menu's first screen shows every title, label and end title whole: none runs
// into the child column.
TEST_P(MenuOnTerminal, TheStarterMenusFirstScreenCutsNoText) {
    auto zel = start(read_file(std::string(ZEL_SOURCE_DIR) + "/examples/menu-utf8.dat"));
    ASSERT_TRUE(zel->wait_for(" 1:ls"));
    ASSERT_TRUE(zel->wait_quiet());
    const std::vector<std::string> rows = {
        utf8(u8"  よく使うコマンド  ★  ls ★"),
        utf8(u8"  ================   1:<新しい順>"),
        utf8(u8" 1:ls                2:<大きい順>"),
        utf8(u8" 2:cd                3:<木構造>"),
        utf8(u8" 3:git               4:<ディスク>"),
        utf8(u8" 4:ps"),
        utf8(u8" 5:uptime             Enter で決定"),
        utf8(u8" 6:ip                 Ctrl-C でやめる"),
        "",
        utf8(u8"  Enter で決定"),
        utf8(u8"  Ctrl-C でやめる"),
    };
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(zel->row(static_cast<int>(k) + 1), rows[k]);
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
}

// The same screen from the same menu in either encoding.
TEST_P(MenuOnTerminal, JapaneseLabelsStayOnTheDosGrid) {
    const std::string menu =
        "#タイトル\r\n"_sj
        "ﾊﾝｶｸ echo a\r\n"_sj
        "/子供 echo b\r\n"_sj
        "/ｺﾄﾞﾓ echo c\r\n"_sj
        "漢字かな混じり文字列 echo d\r\n"_sj;
    std::string shift_jis_screen;
    for (FileForm form : kFileForms) {
        SCOPED_TRACE(form_name(form));
        auto zel = start(in_form(menu, form));
        ASSERT_TRUE(zel->wait_for(utf8(u8"ｺﾄﾞﾓ")));
        ASSERT_TRUE(zel->wait_quiet());
        const auto rows = zel->screen();
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(column_of(rows[0], utf8(u8"タイトル")), 1);
        EXPECT_EQ(column_of(rows[0], utf8(u8"★")), 21);
        EXPECT_EQ(column_of(rows[0], utf8(u8"ﾊﾝｶｸ ★")), 24);  // after "★ ": two cells, a blank
        EXPECT_EQ(column_of(rows[1], utf8(u8" 1:ﾊﾝｶｸ")), 1);
        EXPECT_EQ(column_of(rows[1], utf8(u8" 1:子供")), 21);
        // The long parent label is cut at column 20 on the child column's rows.
        EXPECT_EQ(column_of(rows[2], utf8(u8" 2:漢字かな混じり")), 1);
        EXPECT_EQ(column_of(rows[2], utf8(u8" 2:ｺﾄﾞﾓ")), 21);
        if (form == FileForm::shift_jis) shift_jis_screen = zel->screen_text();
        EXPECT_EQ(zel->screen_text(), shift_jis_screen);
        zel->send_keys({"C-c"});
        ASSERT_TRUE(zel->wait_exit());
    }
}

// What Shift-JIS cannot hold is one mark of its width; what could reorder or hide the text of
// the screen never reaches the terminal.
TEST_P(MenuOnTerminal, AUtf8MenuShowsMarksOnTheGridAndNoControlCharacter) {
    auto zel =
        start(utf8(u8"#😀é表\n"
                   u8"a\u202Eevil\u202C echo a\n"
                   u8"b\u2066x\u2069\u200B\u200F echo b\n"
                   u8"c\u009B31m\u0085 echo c\n"
                   u8"😀😀x echo d\n"));
    ASSERT_TRUE(zel->wait_for(" 4:"));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->row(1), utf8(u8"〓?表"));
    EXPECT_EQ(zel->row(2), " 1:a?evil?");
    EXPECT_EQ(zel->row(3), " 2:b?x???");
    EXPECT_EQ(zel->row(4), " 3:c?31m?");
    EXPECT_EQ(zel->row(5), utf8(u8" 4:〓〓x"));
    EXPECT_EQ(column_of(zel->row(5), "x"), 8);
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
}

TEST_P(MenuOnTerminal, ResizeRepaintsTheWholeScreen) {
    auto zel = start_example();
    ASSERT_TRUE(zel->wait_for("1:<"));
    ASSERT_TRUE(zel->wait_quiet());
    const std::string before = zel->screen_text();
    zel->resize(40, 10);
    ASSERT_TRUE(zel->wait_quiet());
    zel->resize(80, 25);
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->screen_text(), before);
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
}

TEST_P(MenuOnTerminal, EveryWayOutGivesTheTerminalBack) {
    struct Case {
        const char* name;
        int signal_number;  // 0: Ctrl-C typed
        int status;         // the shell's status: killed by that signal
    };
    for (const Case& c : {Case{"Ctrl-C", 0, 128 + SIGINT}, Case{"SIGTERM", SIGTERM, 128 + SIGTERM},
                          Case{"SIGHUP", SIGHUP, 128 + SIGHUP},
                          Case{"SIGUSR1, sent by anyone", SIGUSR1, 128 + SIGUSR1},
                          Case{"SIGALRM, sent by anyone", SIGALRM, 128 + SIGALRM},
                          Case{"SIGABRT, as a fatal error", SIGABRT, 128 + SIGABRT}}) {
        SCOPED_TRACE(c.name);
        auto zel = start_example();
        ASSERT_TRUE(zel->wait_for("1:<"));
        if (c.signal_number == 0) {
            zel->send_keys({"C-c"});
        } else {
            zel->signal(c.signal_number);
        }
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), c.status);
        EXPECT_EQ(zel->standard_output(), "");
        EXPECT_EQ(zel->display(kModes), kGivenBack);
        EXPECT_EQ(zel->display("#{mouse_sgr_flag} #{mouse_button_flag} #{mouse_standard_flag}"),
                  "0 0 0");
        EXPECT_EQ(zel->stty_after(), zel->stty_before());
    }
}

// Wherever the standard streams go, the terminal is given back; what zel wrote to the menu's
// own terminal is seen after the menu's screen is gone, not wiped with it.
TEST_P(MenuOnTerminal, TheChoiceEndsWellWhereverTheStandardStreamsGo) {
    using Output = TmuxOptions::Output;
    struct Case {
        const char* name;
        Output output;
        bool errors_to_terminal;
        int status;         // -1: not checked
        const char* shown;  // on the terminal afterwards; empty: nothing looked for
    };
    const Case cases[] = {
        {"run by hand: the line on the terminal", Output::terminal, false, 1, "A echo chosen-line"},
        {"the reader has gone: ended as SIGPIPE ends a program", Output::closed_pipe, false,
         128 + SIGPIPE, ""},
        {"the line cannot be written: the error on the terminal", Output::full, true, -1,
         "zel: 選んだ行を書き出せません: デバイスに空き領域がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.start = false;
        options.output = c.output;
        options.errors_to_terminal = c.errors_to_terminal;
        TmuxSession zel({"menu.dat"}, options);
        write_file(zel.path("menu.dat"), "#T\r\nA echo chosen-line\r\n");
        zel.start();
        ASSERT_TRUE(zel.wait_for("1:A"));
        zel.send_keys({"Enter"});
        ASSERT_TRUE(zel.wait_exit());
        if (c.status >= 0) {
            EXPECT_EQ(zel.status(), c.status);
        }
        EXPECT_EQ(zel.display(kModes), kGivenBack);
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
        if (*c.shown) {
            EXPECT_TRUE(zel.wait_for(c.shown));
        }
    }
}

TEST_P(MenuOnTerminal, SuspendGivesTheTerminalBackAndResumeRepaints) {
    auto zel = start_example();
    ASSERT_TRUE(zel->wait_for("1:<"));
    ASSERT_TRUE(zel->wait_quiet());
    const std::string menu = zel->screen_text();
    zel->send_keys({"C-z"});
    ASSERT_TRUE(zel->wait_stopped());
    EXPECT_EQ(zel->display(kModes), kGivenBack);
    EXPECT_EQ(zel->stty_stopped(), zel->stty_before());
    zel->resume();
    ASSERT_TRUE(zel->wait_for("1:<"));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->screen_text(), menu);
    EXPECT_EQ(zel->display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "1 0 1");
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->display(kModes), kGivenBack);
}

TEST_P(MenuOnTerminal, ControlBytesInALabelChangeNothing) {
    // A title change with BEL, leaving the alternate screen, a colour, a full reset, and a C1
    // CSI byte: each is data, shown as a replacement.
    auto zel = start(
        "#Title\r\n"
        "a\x1b]2;HACKED\x07z echo a\r\n"
        "b\x1b[?1049l\x1b[31mz echo b\r\n"
        "c\x1b"
        "cz echo c\r\n"
        "d\x9b"
        "31mz echo d\r\n");
    ASSERT_TRUE(zel->wait_for(" 4:d"));
    ASSERT_TRUE(zel->wait_quiet());
    const std::string title = zel->display("#{pane_title}");
    EXPECT_EQ(title.find("HACKED"), std::string::npos);
    EXPECT_EQ(zel->display("#{alternate_on} #{window_bell_flag}"), "1 0");
    EXPECT_EQ(zel->row(2), " 1:a?]2;HACKED?z");
    EXPECT_EQ(zel->row(3), " 2:b?[?1049l?[31mz");
    EXPECT_EQ(zel->row(4), " 3:c?cz");
    EXPECT_EQ(zel->row(5), " 4:d?31mz");
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
}

// DOS colour numbers in the terminal's colours: blue and red swap places against curses, the
// bright ones need the terminal's 16 colours.
TEST_P(MenuOnTerminal, ShowsDosColoursAsTheTerminalsOwn) {
    TmuxOptions options = TmuxOptions::with_term(GetParam());
    options.start = false;
    // Titles bright white (15), items blue (1), the cursor's item on yellow (14).
    TmuxSession zel({"menu.dat", "cn15", "cl1", "ch14"}, options);
    write_file(zel.path("menu.dat"), "#Colours\r\nA echo a\r\nB echo b\r\n");
    zel.start();
    ASSERT_TRUE(zel.wait_for(" 2:B"));
    ASSERT_TRUE(zel.wait_quiet());
    const std::string shown = zel.screen_with_colours();
    EXPECT_NE(shown.find("\x1b[97mColours"), std::string::npos) << shown;
    // The bar: its colour as the background, black on it.
    EXPECT_NE(shown.find("\x1b[30m\x1b[43m 1:A"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x1b[34m2:B"), std::string::npos) << shown;
    zel.send_keys({"C-c"});
    ASSERT_TRUE(zel.wait_exit());
}

const std::string kSmallMenu = "#Mouse\r\nA echo a\r\nB echo b\r\nC echo c\r\n";

// A mouse report, with time for the polling loops to see it before the next.
void report(TmuxSession& zel, const std::string& bytes) {
    zel.send_bytes(bytes);
    usleep(80 * 1000);
}

std::string sgr(int code, int column, int row, char final = 'M') {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + final;
}

std::string x10(int code, int column, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}

// The terminal reports in the form zel asked for (SGR), but the normal form is understood too:
// the pointer onto parent 2 and a click there, or a step down by the wheel and Enter.
TEST_P(MenuOnTerminal, MouseStepsAndClicksInBothEncodings) {
    struct Case {
        const char* name;
        std::vector<std::string> reports;
        bool enter = false;
    };
    const Case cases[] = {
        {"SGR pointing", {sgr(35, 10, 10), sgr(35, 3, 3), sgr(0, 3, 3), sgr(0, 3, 3, 'm')}},
        {"normal pointing", {x10(35, 10, 10), x10(35, 3, 3), x10(0, 3, 3), x10(3, 3, 3)}},
        {"SGR wheel", {sgr(35, 10, 10), sgr(65, 10, 10)}, true},
        {"normal wheel", {x10(35, 10, 10), x10(65, 10, 10)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto zel = start(kSmallMenu);
        ASSERT_TRUE(zel->wait_for(" 3:C"));
        for (const std::string& bytes : c.reports) report(*zel, bytes);
        if (c.enter) {
            ASSERT_TRUE(zel->wait_quiet());
            zel->send_keys({"Enter"});
        }
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), 2);
        EXPECT_NE(zel->standard_output().find("echo b"), std::string::npos);
        EXPECT_EQ(zel->display(kModes), kGivenBack);
    }
}

// While a command runs from the menu the terminal is the command's: Ctrl-C ends the command and
// the menu comes back whole; a signal that ends zel leaves the terminal as the command had it.
TEST_P(MenuOnTerminal, SignalsWhileAnEditorRuns) {
    struct Case {
        const char* name;
        int signal_number;  // 0: Ctrl-C typed
    };
    for (const Case& c : {Case{"Ctrl-C", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP}}) {
        SCOPED_TRACE(c.name);
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.start = false;
        TmuxSession zel({"menu.dat", "e./editor.sh"}, options);
        write_file(zel.path("menu.dat"), kSmallMenu);
        write_file(zel.path("editor.sh"),
                   "#!/bin/sh\ntouch started\necho editing\nexec sleep 30\n");
        std::filesystem::permissions(zel.path("editor.sh"), std::filesystem::perms::owner_all);
        zel.start();
        ASSERT_TRUE(zel.wait_for(" 3:C"));
        report(zel, sgr(35, 10, 10));
        report(zel, sgr(1, 10, 10));  // the middle button: the external editor
        report(zel, sgr(1, 10, 10, 'm'));
        ASSERT_TRUE(zel.wait_for("editing"));
        EXPECT_EQ(zel.display(kModes), kGivenBack);
        if (c.signal_number == 0) {
            zel.send_keys({"C-c"});
            ASSERT_TRUE(zel.wait_for(" 3:C"));
            EXPECT_EQ(zel.row(1), "Mouse");
            EXPECT_EQ(zel.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "1 0 1");
            zel.send_keys({"C-c"});
        } else {
            zel.signal(c.signal_number);
        }
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.status(), 128 + (c.signal_number ? c.signal_number : SIGINT));
        EXPECT_EQ(zel.standard_output(), "");
        EXPECT_EQ(zel.display(kModes), kGivenBack);
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
    }
}

// The field editor shows the text cursor: after a suspend it is back in its place, and every
// way out leaves it shown.
TEST_P(MenuOnTerminal, TheFieldEditorsCursorUnderSuspendAndSignals) {
    for (int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        auto zel = start(kSmallMenu);
        ASSERT_TRUE(zel->wait_for(" 3:C"));
        report(*zel, sgr(35, 10, 10));
        report(*zel, sgr(2, 10, 10));  // right held, two left clicks: the item editor
        for (int k = 0; k < 2; ++k) {
            report(*zel, sgr(0, 10, 10));
            report(*zel, sgr(0, 10, 10, 'm'));
        }
        report(*zel, sgr(2, 10, 10, 'm'));
        ASSERT_TRUE(zel->wait_for(utf8(u8"項目の編集")));
        ASSERT_TRUE(zel->wait_quiet());
        const std::string editor = zel->screen_text();
        const std::string cursor = zel->display("#{cursor_flag} #{cursor_x} #{cursor_y}");
        EXPECT_EQ(cursor[0], '1');
        zel->send_keys({"C-z"});
        ASSERT_TRUE(zel->wait_stopped());
        EXPECT_EQ(zel->display(kModes), kGivenBack);
        zel->resume();
        ASSERT_TRUE(zel->wait_for(utf8(u8"項目の編集")));
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(zel->screen_text(), editor);
        EXPECT_EQ(zel->display("#{cursor_flag} #{cursor_x} #{cursor_y}"), cursor);
        if (signal_number == SIGINT) {
            zel->send_keys({"C-c"});
        } else {
            zel->signal(signal_number);
        }
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), 128 + signal_number);
        EXPECT_EQ(zel->standard_output(), "");
        EXPECT_EQ(zel->display(kModes), kGivenBack);
        EXPECT_EQ(zel->stty_after(), zel->stty_before());
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, MenuOnTerminal, testing::ValuesIn(kTerminalTypes),
                         terminal_name);

// Terminal types whose entries ask for padding ("$<5>") and know neither colours nor an alternate
// screen: the menu looks as on tmux, no padding request is ever shown, and nothing of the menu
// stays behind.
class MenuOnOldTerminal : public MenuOnTerminal {};

TEST_P(MenuOnOldTerminal, ShowsTheMenuWithoutPaddingAndClearsItAtTheEnd) {
    TmuxOptions options;
    options.start = false;
    auto modern = std::make_unique<TmuxSession>(std::vector<std::string>{"menu.dat"}, options);
    write_file(modern->path("menu.dat"),
               read_file(std::string(ZEL_SOURCE_DIR) + "/examples/menu.dat"));
    modern->start();
    ASSERT_TRUE(modern->wait_for("1:<"));
    ASSERT_TRUE(modern->wait_quiet());

    auto zel = start_example();
    ASSERT_TRUE(zel->wait_for("1:<"));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->screen_text().find("$<"), std::string::npos) << zel->screen_text();
    EXPECT_EQ(zel->screen_text(), modern->screen_text());
    for (auto* session : {zel.get(), modern.get()}) session->send_keys({"Down"});
    ASSERT_TRUE(zel->wait_quiet());
    ASSERT_TRUE(modern->wait_quiet());
    EXPECT_EQ(zel->screen_text(), modern->screen_text());
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    // With no alternate screen to leave, the menu is cleared on the way out.
    EXPECT_EQ(zel->screen_text().find("1:<"), std::string::npos) << zel->screen_text();
    EXPECT_EQ(zel->status(), 2);
    modern->send_keys({"C-c"});
    ASSERT_TRUE(modern->wait_exit());
}

INSTANTIATE_TEST_SUITE_P(OldTerminals, MenuOnOldTerminal, testing::Values("vt100", "vt220"),
                         terminal_name);

}  // namespace
