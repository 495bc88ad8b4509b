// The editing gestures on a real terminal: add, delete, copy and the external editor by mouse,
// the data file's bytes after each, and the failure screen with the file left alone.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// In C++20 a u8 literal is an array of char8_t, which does not convert to std::string; reading its
// bytes through const char* is allowed. The copy stops at the first NUL.
std::string utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// A title line, then two parents, A with children a1 and a2 and B with b1; a leading slash marks a
// child. The tests compare whole files byte for byte, so the CRLF endings count too.
const std::string kMenu =
    "#Edit test\r\nA echo a\r\n/a1 echo a1\r\n/a2 echo a2\r\nB echo b\r\n/b1 echo b1\r\n";

// The test parameter is the terminal type that start() passes to the harness, so each gesture runs
// once per type.
class EditOnTerminal : public testing::TestWithParam<std::string> {
  protected:
    // Returns a session with the menu up and quiet. The checks are EXPECT because ASSERT needs a
    // function returning void, so a test goes on even when start-up failed here.
    std::unique_ptr<TmuxSession> start(const std::string& name = "menu.dat",
                                       std::vector<std::string> options = {},
                                       const std::string& menu = kMenu) {
        TmuxOptions terminal = TmuxOptions::with_term(GetParam());
        // Start-up is held back so that the data file can be written into the session's own
        // directory before zel looks for it.
        terminal.start = false;
        options.insert(options.begin(), name);
        auto zel = std::make_unique<TmuxSession>(options, terminal);
        write_file(zel->path(name), menu);
        zel->start();
        EXPECT_TRUE(zel->wait_for("1:"));
        // The first report only places the pointer.
        zel->send_mouse_report("\x1b[<35;10;10M");
        EXPECT_TRUE(zel->wait_quiet());
        return zel;
    }
    // Ends a run in which nothing was chosen: standard output must be empty and the tty settings
    // the same as before. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    static void quit(TmuxSession& zel) {
        zel.send_keys({"C-c"});
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.standard_output(), "");
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
    }
    // Lists what the run left in its directory, so that a forgotten work file shows up. Directory
    // order is unspecified, hence the sort.
    static std::vector<std::string> names(const TmuxSession& zel) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(zel.dir()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

// The new parent goes in front of the item under the cursor, here A, the first one.
TEST_P(EditOnTerminal, AddAParentWithARightClick) {
    auto zel = start();
    zel->mouse_click(2);
    ASSERT_TRUE(zel->wait_for(utf8(u8"入力:")));
    EXPECT_EQ(zel->row(2), utf8(u8"親項目として追加"));
    zel->send_text("N echo n");
    zel->send_keys({"Enter"});
    // B was number 2; seeing it as 3 shows that the list was drawn again with the new line
    // counted.
    ASSERT_TRUE(zel->wait_for("3:B"));
    EXPECT_TRUE(zel->wait_for("1:N"));
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#Edit test\r\nN echo n\r\nA echo a\r\n/a1 echo a1\r\n/a2 echo a2\r\nB echo b\r\n"
              "/b1 echo b1\r\n");
    quit(*zel);
    EXPECT_EQ(names(*zel), std::vector<std::string>{"menu.dat"});
}

// A UTF-8 menu stays UTF-8: typed text goes in as UTF-8, the other lines and the BOM as they
// were, what Shift-JIS lacks included.
TEST_P(EditOnTerminal, AUtf8MenuStaysUtf8) {
    const std::string bom = "\xEF\xBB\xBF";
    // Kept apart from the title because the new parent lands between the two: the expected file is
    // BOM, title, new line, then these bytes untouched.
    const std::string rest = utf8(u8"A echo 😀\r\n/a1 echo 一\r\n/a2 echo 二\r\nB echo b\r\n");
    auto zel = start("menu.dat", {}, bom + utf8(u8"#編集\r\n") + rest);
    zel->mouse_click(2);
    ASSERT_TRUE(zel->wait_for(utf8(u8"入力:")));
    zel->send_text(utf8(u8"新 echo 新"));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"1:新")));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(read_file(zel->path("menu.dat")), bom + utf8(u8"#編集\r\n新 echo 新\r\n") + rest);
    // Into A's children: a1 copied to the end of the list.
    zel->send_keys({"Down", "Right"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->right_hold(4);
    ASSERT_TRUE(zel->wait_for(utf8(u8"をコピーします。")));
    // At the copy question the right button sends the copy to the end of the list. In the file
    // that is behind A's last child and just before the line of B.
    zel->mouse_click(2);
    ASSERT_TRUE(zel->wait_for("1:"));
    ASSERT_TRUE(zel->wait_quiet());
    // Outside the macro, whose text is CP932.
    const std::string copied =
        bom + utf8(
                  u8"#編集\r\n新 echo 新\r\nA echo 😀\r\n/a1 echo 一\r\n/a2 echo 二\r\n"
                  u8"/a1 echo 一\r\nB echo b\r\n");
    EXPECT_EQ(read_file(zel->path("menu.dat")), copied);
    quit(*zel);
    EXPECT_EQ(names(*zel), std::vector<std::string>{"menu.dat"});
}

TEST_P(EditOnTerminal, DeleteAChildWithThreeLeftClicks) {
    auto zel = start();
    zel->send_keys({"Right"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->right_hold(3);
    ASSERT_TRUE(zel->wait_for(utf8(u8"を削除します。")));
    EXPECT_EQ(zel->row(2), "  a1");
    // The left button confirms the deletion.
    zel->mouse_click(0);
    ASSERT_TRUE(zel->wait_for("1:A"));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#Edit test\r\nA echo a\r\n/a2 echo a2\r\nB echo b\r\n/b1 echo b1\r\n");
    EXPECT_EQ(zel->screen_text().find("a1"), std::string::npos);
    quit(*zel);
    EXPECT_EQ(names(*zel), std::vector<std::string>{"menu.dat"});
}

// The right button declines the deletion, so the file must keep its bytes although a stray key
// came first. The pause before the click lets the key arrive on its own.
TEST_P(EditOnTerminal, KeyTypedAtTheQuestionDoesNotStallIt) {
    auto zel = start();
    zel->send_keys({"Right"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->right_hold(3);
    ASSERT_TRUE(zel->wait_for(utf8(u8"を削除します。")));
    zel->send_text("x");
    ::usleep(100 * 1000);
    zel->mouse_click(2);
    ASSERT_TRUE(zel->wait_for("1:A"));
    EXPECT_EQ(read_file(zel->path("menu.dat")), kMenu);
    quit(*zel);
}

TEST_P(EditOnTerminal, CopyAChildToTheEndWithFourLeftClicks) {
    auto zel = start();
    zel->send_keys({"Right"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->right_hold(4);
    ASSERT_TRUE(zel->wait_for(utf8(u8"をコピーします。")));
    zel->mouse_click(2);
    ASSERT_TRUE(zel->wait_for("1:A"));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#Edit test\r\nA echo a\r\n/a1 echo a1\r\n/a2 echo a2\r\n/a1 echo a1\r\nB echo b\r\n"
              "/b1 echo b1\r\n");
    quit(*zel);
    EXPECT_EQ(names(*zel), std::vector<std::string>{"menu.dat"});
}

// With the cursor on a2 the new child goes in front of it, between a1 and a2. The copy of A then
// takes only A's own line; its children are not repeated.
TEST_P(EditOnTerminal, AddAChildInsideItsListThenCopyTheParent) {
    auto zel = start();
    zel->send_keys({"Right", "Down"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->mouse_click(2);
    ASSERT_TRUE(zel->wait_for(utf8(u8"の子として追加")));
    zel->send_text("n1 echo n1");
    zel->send_keys({"Enter"});
    // The text just typed contains n1 as well, so this match alone does not prove that the edit is
    // over; the quiet wait after it covers the redraw.
    ASSERT_TRUE(zel->wait_for("n1"));
    ASSERT_TRUE(zel->wait_quiet());
    // Back on the parent level on A: its copy goes behind A's children, in front of B.
    zel->right_hold(4);
    ASSERT_TRUE(zel->wait_for(utf8(u8"をコピーします。")));
    // Here the left button places the copy right behind the original, so A is 1, its copy 2 and B
    // 3.
    zel->mouse_click(0);
    ASSERT_TRUE(zel->wait_for("3:B"));
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#Edit test\r\nA echo a\r\n/a1 echo a1\r\n/n1 echo n1\r\n/a2 echo a2\r\nA echo a\r\n"
              "B echo b\r\n/b1 echo b1\r\n");
    quit(*zel);
    EXPECT_EQ(names(*zel), std::vector<std::string>{"menu.dat"});
}

TEST_P(EditOnTerminal, FailureScreenLeavesTheFileAlone) {
    auto zel = start();
    // A directory under the work file's name makes opening that file fail whatever the user's
    // rights, root's included.
    std::filesystem::create_directory(zel->path("menu.$$$"));
    zel->send_keys({"Right"});
    ASSERT_TRUE(zel->wait_quiet());
    zel->right_hold(3);
    ASSERT_TRUE(zel->wait_for(utf8(u8"を削除します。")));
    zel->mouse_click(0);
    ASSERT_TRUE(zel->wait_for("Hit Any Key"));
    EXPECT_EQ(zel->row(1), utf8(u8"TEMP FILE が開けません。削除に失敗しました。"));
    EXPECT_EQ(zel->row(2), utf8(u8"EDIT コマンドを使ってください。_(._.)_"));
    EXPECT_EQ(zel->row(3),
              utf8(u8"ファイルが存在します"));  // the system's reason, on a line of its own
    EXPECT_EQ(read_file(zel->path("menu.dat")), kMenu);
    zel->send_text("x");  // any key, as the screen says
    ASSERT_TRUE(zel->wait_for("1:A"));
    quit(*zel);
    EXPECT_EQ(read_file(zel->path("menu.dat")), kMenu);
    // The directory must survive, since zel did not make it. It sorts first because '$' comes
    // before 'd'.
    EXPECT_EQ(names(*zel), (std::vector<std::string>{"menu.$$$", "menu.dat"}));
}

// The editor script appends a parent and notes its arguments; what it writes on its standard
// output and error stays off zel's. Each of the three gestures starts it.
TEST_P(EditOnTerminal, EditorGesturesRunTheEditorOnThePathAsOneArgument) {
    struct Gesture {
        const char* name;
        // A plain function pointer: the lambdas below capture nothing and get the session as their
        // argument.
        void (*make)(TmuxSession&);
    };
    const Gesture gestures[] = {
        {"middle button", [](TmuxSession& z) { z.mouse_click(1); }},
        {"right held, one left click", [](TmuxSession& z) { z.right_hold(1); }},
        {"both buttons",
         [](TmuxSession& z) {
             // SGR mouse reports: 0 is the left button, 2 the right, a final M a press and m a
             // release. Both presses come before either release, so the buttons are down together.
             z.send_mouse_report("\x1b[<0;10;10M");
             z.send_mouse_report("\x1b[<2;10;10M");
             z.send_mouse_report("\x1b[<0;10;10m");
             z.send_mouse_report("\x1b[<2;10;10m");
         }},
    };
    // The space and the semicolon would split the name if a shell read it unquoted; the script
    // must still count one argument and see the whole name.
    const std::string name = "my menu;1.dat";
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        // A fresh session for each gesture, so that the file starts from kMenu and holds a single
        // appended line at the end.
        auto zel = start(name, {"e./append.sh"});
        write_file(zel->path("append.sh"),
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$#\" \"$1\" > args.txt\n"
                   "echo noise; echo noise >&2\n"
                   "sleep 0.5\n"  // as long as a person takes in an editor: the click has ended
                   "printf 'Z echo z\\r\\n' >> \"$1\"\n");
        std::filesystem::permissions(zel->path("append.sh"), std::filesystem::perms::owner_all);
        zel->send_keys({"Right"});
        ASSERT_TRUE(zel->wait_quiet());
        gesture.make(*zel);
        // Z can only show up as third parent once the editor has ended and the menu was read
        // again. By then args.txt is complete, as the script writes it first.
        ASSERT_TRUE(zel->wait_for("3:Z"));
        EXPECT_EQ(read_file(zel->path("args.txt")), "1\n" + name + "\n");
        EXPECT_EQ(read_file(zel->path(name)), kMenu + "Z echo z\r\n");
        quit(*zel);
        // Read after the exit, so that noise arriving late would be seen too; quit() has already
        // checked standard output.
        EXPECT_EQ(zel->standard_error(), "");
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so a type such as
// xterm-256color becomes xterm_256color. Names must stay unique after the change.
INSTANTIATE_TEST_SUITE_P(Terminals, EditOnTerminal, testing::ValuesIn(kTerminalTypes),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
