// The keys Linux users expect, on a real terminal: Esc and Ctrl-C leave zel alone and not the
// shell that called it, the editing commands from the keyboard, the add prompt's line input,
// the click that focuses the window, the bar without colours and a terminal that grows.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// Parent A's command holds the marker of the substitution set: choosing it opens the dialog.
const std::string kMenu = "#Keys\r\nA echo a \\x\r\n/a1 echo a1\r\nB echo b\r\n\\x one two\r\n";

const char* const kModes = "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_flag}";
const char* const kGivenBack = "0 1 0 0";

class KeysOnTerminal : public testing::TestWithParam<std::string> {
  protected:
    // zel on `menu`, with `arguments` after the file name; `binary` in place of zel itself.
    std::unique_ptr<TmuxSession> start(const std::string& menu = kMenu,
                                       std::vector<std::string> arguments = {},
                                       TmuxOptions options = {}) {
        options.term = GetParam();
        auto zel = start_on_menu(menu, std::move(options), std::move(arguments));
        EXPECT_TRUE(zel->wait_for(" 2:"));
        EXPECT_TRUE(zel->wait_quiet());
        return zel;
    }

    void expect_given_back(TmuxSession& zel) {
        EXPECT_EQ(zel.display(kModes), kGivenBack);
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
    }

    // zel ends with Ctrl-C and has changed the file as `expected` says.
    void finish(TmuxSession& zel, const std::string& expected) {
        zel.send_keys({"C-c"});
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.status(), 130);
        EXPECT_EQ(zel.standard_output(), "");
        expect_given_back(zel);
        EXPECT_EQ(read_file(zel.path("menu.dat")), expected);
    }
};

// zel run from `sh -c 'zel menu.dat; echo ...'`: Esc and Ctrl-C end zel with the interrupt's
// status, and the calling script goes on.
TEST_P(KeysOnTerminal, EscAndCtrlCEndZelAndTheCallerGoesOn) {
    ScratchDir dir;
    write_file(dir.path("caller.sh"),
               "#!/bin/sh\n'" + std::string(ZEL_BINARY) + "' \"$@\"; echo \"after $?\"\n");
    std::filesystem::permissions(dir.path("caller.sh"), std::filesystem::perms::owner_all);
    struct Case {
        const char* name;
        std::vector<std::string> to_dialog;  // keys that open a dialog first
        const char* key;
    };
    const Case cases[] = {
        {"Esc in the menu", {}, "Escape"},
        {"Ctrl-C in the menu", {}, "C-c"},
        {"Esc in the substitution dialog", {"Enter"}, "Escape"},
        {"Ctrl-C in the field editor", {"F2"}, "C-c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxOptions options;
        options.dir = dir.dir();
        options.binary = dir.path("caller.sh");
        auto zel = start(kMenu, {}, options);
        if (!c.to_dialog.empty()) {
            zel->send_keys(c.to_dialog);
            ASSERT_TRUE(zel->wait_for(c.to_dialog[0] == "F2" ? utf8(u8"項目の編集") : " : two"));
        }
        zel->send_keys({c.key});
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->standard_output(), "after 130\n");
        EXPECT_EQ(zel->status(), 0);
        expect_given_back(*zel);
        EXPECT_EQ(read_file(dir.path("menu.dat")), kMenu);
    }
}

// Ins, F2, Del, F8, F5 and F4 start the commands; the questions take Enter, y, n, End and Esc;
// Esc in the add prompt and the field editor changes nothing.
TEST_P(KeysOnTerminal, TheEditingCommandsFromTheKeyboard) {
    auto zel = start(kMenu, {"e./editor.sh"});
    write_file(zel->path("editor.sh"), "#!/bin/sh\necho \"$1\" >edited\n");
    std::filesystem::permissions(zel->path("editor.sh"), std::filesystem::perms::owner_all);

    // The add prompt: cursor keys are no letters, and the X typed after them is kept.
    zel->send_keys({"IC"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"項目の追加")));
    zel->send_text("N echo 1");
    zel->send_keys({"Left", "Left", "X", "Home", "Up", "F1"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"入力:N echo 1X")));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(" 1:N"));
    std::string now =
        "#Keys\r\nN echo 1X\r\nA echo a \\x\r\n/a1 echo a1\r\nB echo b\r\n\\x one two\r\n";
    EXPECT_EQ(read_file(zel->path("menu.dat")), now);

    zel->send_keys({"IC"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"項目の追加")));
    zel->send_text("zz");
    zel->send_keys({"Escape"});
    ASSERT_TRUE(zel->wait_for(" 3:B"));
    zel->send_keys({"F2"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"中止 Esc")));
    zel->send_text("Q");
    zel->send_keys({"Escape"});
    ASSERT_TRUE(zel->wait_for(" 3:B"));
    EXPECT_EQ(read_file(zel->path("menu.dat")), now);

    // Delete: n and Esc keep, y deletes.
    for (const char* keep : {"n", "Escape"}) {
        zel->send_keys({"DC"});
        ASSERT_TRUE(zel->wait_for(utf8(u8"削除しない<R> Esc n")));
        zel->send_keys({keep});
        ASSERT_TRUE(zel->wait_for(" 3:B"));
    }
    EXPECT_EQ(read_file(zel->path("menu.dat")), now);
    zel->send_keys({"F8"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"を削除します")));
    zel->send_keys({"y"});
    ASSERT_TRUE(zel->wait_quiet());
    now = kMenu;
    EXPECT_EQ(read_file(zel->path("menu.dat")), now);

    // Copy: Esc copies nothing, End copies to the end of the list.
    zel->send_keys({"F5"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"中止 Esc")));
    zel->send_keys({"Escape"});
    ASSERT_TRUE(zel->wait_for(" 2:B"));
    EXPECT_EQ(read_file(zel->path("menu.dat")), now);
    zel->send_keys({"F5"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"中止 Esc")));
    zel->send_keys({"End"});
    ASSERT_TRUE(zel->wait_for(" 3:A"));
    now += "A echo a \\x\r\n";
    EXPECT_EQ(read_file(zel->path("menu.dat")), now);

    // The external editor.
    zel->send_keys({"F4"});
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(read_file(zel->path("edited")), "menu.dat\n");
    finish(*zel, now);
}

// A button press that comes with the focus-in, or while the window has no focus, chooses
// nothing; a click once the window has had the focus a while chooses as always.
TEST_P(KeysOnTerminal, TheClickThatFocusesTheWindowChoosesNothing) {
    auto zel = start();
    zel->send_bytes("\x1b[<35;10;10M");  // on no item: the bar stays; the clicks are on A
    usleep(100 * 1000);
    zel->send_bytes("\x1b[I\x1b[<0;3;2M\x1b[<0;3;2m");
    usleep(500 * 1000);
    zel->send_bytes("\x1b[O");
    usleep(100 * 1000);
    zel->send_bytes("\x1b[<0;3;2M\x1b[<0;3;2m");
    usleep(500 * 1000);
    EXPECT_FALSE(zel->exited());
    zel->send_bytes("\x1b[I");
    usleep(500 * 1000);
    zel->send_bytes("\x1b[<0;3;2M");
    usleep(60 * 1000);
    zel->send_bytes("\x1b[<0;3;2m");
    ASSERT_TRUE(zel->wait_for(" : two"));  // parent A chosen: its substitution dialog
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 1);
    EXPECT_EQ(zel->standard_output(), "0/1 A echo a one  \n");
    expect_given_back(*zel);
}

// With 29 parents (option l) on a terminal of 25 rows, the column scrolls; they all appear once
// it grows.
TEST_P(KeysOnTerminal, RowsThatDidNotFitAppearWhenTheTerminalGrows) {
    std::string menu = "#Tall\r\n$end\r\n";
    for (int k = 1; k <= 28; ++k)
        menu += "P" + std::to_string(k) + " echo " + std::to_string(k) + "\r\n";
    auto zel = start(menu + "B echo b\r\n", {"l"});
    EXPECT_EQ(zel->row(23), "22:P22") << zel->screen_text();
    EXPECT_EQ(zel->row(24), utf8(u8"▼"));
    EXPECT_EQ(zel->row(25), "end");
    zel->resize(80, 35);
    ASSERT_TRUE(zel->wait_for("29:B"));
    EXPECT_EQ(zel->row(29), "28:P28");
    EXPECT_EQ(zel->row(30), "29:B");
    EXPECT_EQ(zel->row(31), "end");
    zel->send_keys({"Up"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/29 B echo b  \n");
}

// An Alt-key (Esc and a key at once) means nothing and ends nothing; Esc alone still ends zel.
TEST_P(KeysOnTerminal, AnAltKeyIsIgnored) {
    auto zel = start(kMenu);
    zel->send_keys({"M-x", "M-Enter", "M-1"});
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_FALSE(zel->exited());
    zel->send_keys({"Down"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 2);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysOnTerminal, testing::ValuesIn(kTerminalTypes),
                         terminal_name);

// Without colours (NO_COLOR, or a terminal that has none) the bar is reverse video and no
// colour code is sent.
TEST(BarOnTerminal, WithoutColoursTheBarIsReverseVideo) {
    struct Case {
        const char* name;
        const char* term;
        std::vector<std::string> environment;
    };
    for (const Case& c :
         {Case{"NO_COLOR", "tmux-256color", {"NO_COLOR=1"}}, Case{"vt220", "vt220", {}}}) {
        SCOPED_TRACE(c.name);
        TmuxOptions options = TmuxOptions::with_term(c.term);
        options.start = false;
        options.environment = c.environment;
        TmuxSession zel({"menu.dat"}, options);
        write_file(zel.path("menu.dat"), kMenu);
        zel.start();
        ASSERT_TRUE(zel.wait_for(" 2:B"));
        ASSERT_TRUE(zel.wait_quiet());
        zel.send_keys({"Down"});
        ASSERT_TRUE(zel.wait_quiet());
        const std::string shown = zel.screen_with_colours();
        EXPECT_NE(shown.find("\x1b[7m 2:B"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\x1b[7m 1:A"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\x1b[3"), std::string::npos) << shown;  // no foreground colour
        EXPECT_EQ(shown.find("\x1b[4"), std::string::npos) << shown;  // no background colour
        zel.send_keys({"C-c"});
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.status(), 130);
    }
}

}  // namespace
