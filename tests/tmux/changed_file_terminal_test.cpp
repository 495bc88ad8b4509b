// A menu file changed while zel shows it, on a real terminal: saved by another program before
// Enter or a delete, two zels on one file, and an editor that deletes the file before Ctrl-C.
// The output, the note on the screen and the file's bytes after each.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

const std::string kMenu =
    "#Changed\r\nAlpha echo alpha\r\nBeta echo beta\r\n/b1 echo b1\r\nGamma echo gamma\r\n";
// What another program saves: one line more near the top.
const std::string kSaved = "#Changed\r\n/a4 run-a4\r\nNew echo new\r\n" + kMenu.substr(10);

const char8_t* const kNote = u8"ファイルが変わっていたので読み直しました。";

class ChangedOnTerminal : public testing::TestWithParam<std::string> {
  protected:
    std::unique_ptr<TmuxSession> start(const std::string& dir = "",
                                       std::vector<std::string> options = {},
                                       TmuxOptions::Output output = TmuxOptions::Output::file) {
        TmuxOptions terminal = TmuxOptions::with_term(GetParam());
        terminal.start = false;
        terminal.dir = dir;
        terminal.output = output;
        terminal.errors_to_terminal = output == TmuxOptions::Output::terminal;
        options.insert(options.begin(), "menu.dat");
        auto zel = std::make_unique<TmuxSession>(options, terminal);
        if (dir.empty()) write_file(zel->path("menu.dat"), kMenu);
        zel->start();
        EXPECT_TRUE(zel->wait_for("1:"));
        zel->send_mouse_report("\x1b[<35;10;10M");  // the first report only places the pointer
        EXPECT_TRUE(zel->wait_quiet());
        return zel;
    }
    static void delete_under_cursor(TmuxSession& zel) {
        zel.right_hold(3);
        ASSERT_TRUE(zel.wait_for(utf8(u8"を削除します。")));
        zel.mouse_click(0);
    }
    static void save_from_outside(const TmuxSession& zel, const std::string& bytes) {
        write_file(zel.path("menu.tmp"), bytes);
        std::rename(zel.path("menu.tmp").c_str(), zel.path("menu.dat").c_str());
    }
};

TEST_P(ChangedOnTerminal, EnterAfterTheFileWasSavedElsewhereWritesNothingAndReloads) {
    auto zel = start();
    zel->send_keys({"Down"});
    ASSERT_TRUE(zel->wait_quiet());
    save_from_outside(*zel, kSaved);
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(utf8(kNote)));
    EXPECT_FALSE(zel->exited());
    EXPECT_EQ(zel->row(3).rfind(" 2:Alpha", 0), 0u) << zel->screen_text();
    // The next key takes the note away; Enter then chooses what the cursor shows.
    zel->send_keys({"Down"});
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->screen_text().find(utf8(kNote)), std::string::npos);
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "0/3 Beta echo beta  \n");
    EXPECT_EQ(zel->status(), 3);
    EXPECT_EQ(read_file(zel->path("menu.dat")), kSaved);
}

TEST_P(ChangedOnTerminal, DeleteAfterTheFileWasSavedElsewhereRemovesNothing) {
    auto zel = start();
    zel->send_keys({"Down"});
    ASSERT_TRUE(zel->wait_quiet());
    save_from_outside(*zel, kSaved);
    delete_under_cursor(*zel);
    ASSERT_TRUE(zel->wait_for(utf8(kNote)));
    EXPECT_EQ(read_file(zel->path("menu.dat")), kSaved);
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "");
    EXPECT_EQ(read_file(zel->path("menu.dat")), kSaved);
    EXPECT_FALSE(std::filesystem::exists(zel->path("menu.$$$")));
}

// A save from outside while the add prompt is open: Enter finds it, and the prompt comes back
// on the menu as loaded again with the text typed; Enter then stores it there.
TEST_P(ChangedOnTerminal, TheAddPromptComesBackWithTheTextAfterASave) {
    auto zel = start();
    zel->send_keys({"IC"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"入力:")));
    zel->send_text("Typed echo typed");
    ASSERT_TRUE(zel->wait_for("Typed echo typed"));
    save_from_outside(*zel, kSaved);
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(utf8(kNote)));
    ASSERT_TRUE(zel->wait_for(utf8(u8"入力:Typed echo typed")));
    EXPECT_EQ(read_file(zel->path("menu.dat")), kSaved);
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for("1:Typed"));
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#Changed\r\n/a4 run-a4\r\nTyped echo typed\r\nNew echo new\r\n" + kMenu.substr(10));
    zel->send_keys({"C-c"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "");
}

// The first adds a line at the top; the second, loaded before, deletes its item Beta: refused
// and reloaded, then done on the menu as it now shows.
TEST_P(ChangedOnTerminal, TwoZelsOnOneFile) {
    ScratchDir shared;
    write_file(shared.path("menu.dat"), kMenu);
    auto first = start(shared.dir());
    auto second = start(shared.dir());
    second->send_keys({"Down"});
    ASSERT_TRUE(second->wait_quiet());

    first->mouse_click(2);
    ASSERT_TRUE(first->wait_for(utf8(u8"入力:")));
    first->send_text("Top echo top");
    first->send_keys({"Enter"});
    ASSERT_TRUE(first->wait_for("1:Top"));
    const std::string added = "#Changed\r\nTop echo top\r\n" + kMenu.substr(10);
    ASSERT_EQ(read_file(shared.path("menu.dat")), added);

    delete_under_cursor(*second);
    ASSERT_TRUE(second->wait_for(utf8(kNote)));
    EXPECT_EQ(read_file(shared.path("menu.dat")), added);
    second->send_keys({"Down"});  // from Alpha, where the cursor row now is, to Beta
    ASSERT_TRUE(second->wait_quiet());
    delete_under_cursor(*second);
    ASSERT_TRUE(second->wait_for("3:Gamma"));
    EXPECT_EQ(
        read_file(shared.path("menu.dat")),
        "#Changed\r\nTop echo top\r\nAlpha echo alpha\r\n/b1 echo b1\r\nGamma echo gamma\r\n");

    for (TmuxSession* zel : {first.get(), second.get()}) {
        zel->send_keys({"C-c"});
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->standard_output(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(shared.path("menu.$$$")));
}

// The message written while the menu ran reaches standard error, a file or the terminal, when
// Ctrl-C ends the run; standard output, which carries only a chosen line, stays empty.
TEST_P(ChangedOnTerminal, AnEditorThatDeletesTheFileThenCtrlCKeepsTheMessage) {
    for (TmuxOptions::Output output : {TmuxOptions::Output::file, TmuxOptions::Output::terminal}) {
        ScratchDir dir;
        write_file(dir.path("menu.dat"), kMenu);
        write_file(dir.path("remove.sh"), "#!/bin/sh\nrm -f \"$1\"\n");
        std::filesystem::permissions(dir.path("remove.sh"), std::filesystem::perms::owner_all);
        auto zel = start(dir.dir(), {"e./remove.sh"}, output);
        zel->mouse_click(1);  // the middle button starts the editor
        ASSERT_TRUE(zel->wait_quiet(400));
        EXPECT_FALSE(std::filesystem::exists(dir.path("menu.dat")));
        zel->send_keys({"C-c"});
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->status(), 130);
        const std::string message =
            utf8(u8"zel: menu.dat: そのようなファイルやディレクトリはありません");
        if (output == TmuxOptions::Output::file) {
            EXPECT_EQ(zel->standard_output(), "");
            EXPECT_EQ(zel->standard_error(), message + "\n");
        } else {
            EXPECT_TRUE(zel->wait_for(message)) << "the message did not reach the terminal";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ChangedOnTerminal, testing::ValuesIn(kTerminalTypes),
                         terminal_name);

}  // namespace
