// The search in chained menus on a real terminal: a word two files down chosen with Enter, a
// cycle of files, a chained file that is not there; each against the same choice made by hand.
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/two_encodings.h"
#include "tmux/tmux_harness.h"

namespace {

// A Shift-JIS menu chaining to a UTF-8 one, which chains on to a Shift-JIS one with a
// substitution set, and back up: a cycle through all three.
std::unique_ptr<TmuxSession> start_zel() {
    TmuxOptions options;
    options.start = false;
    auto zel = std::make_unique<TmuxSession>(std::vector<std::string>{"main.dat"}, options);
    write_file(zel->path("main.dat"),
               converted(utf8(u8"#メイン\n<ギット> ?git.dat\n<なし> cat ?missing.dat\n"), "UTF-8",
                         "CP932"));
    write_file(zel->path("git.dat"), utf8(u8"<履歴> git log\n<深く> ?deep.dat\n<戻る> ??\n"));
    write_file(zel->path("deep.dat"),
               converted(utf8(u8"! --verbose\n\\b main dev\n<再構成> git rebase -i \\b\n"
                              u8"/<上へ> ?git.dat\n"),
                         "UTF-8", "CP932"));
    zel->start();
    EXPECT_TRUE(zel->wait_for("1:<"));
    return zel;
}

TEST(ChainedSearchOnTerminal, AWordTwoFilesDownIsChosenAsByHand) {
    auto by_hand = start_zel();
    by_hand->send_keys({"Enter"});
    ASSERT_TRUE(by_hand->wait_for(utf8(u8"1:<履歴>")));
    by_hand->send_keys({"Down", "Enter"});
    ASSERT_TRUE(by_hand->wait_for(utf8(u8"1:<再構成>")));
    by_hand->send_keys({"Enter"});
    ASSERT_TRUE(by_hand->wait_for("dev"));
    by_hand->send_keys({"Down", "Enter"});
    const Ending normal = end_of(*by_hand);

    auto zel = start_zel();
    zel->send_text("/rebase");
    // The way there: the chaining item, and under the bar the chained file's item that leads on.
    ASSERT_TRUE(zel->wait_for(utf8(u8"→  2:<深く>")));
    EXPECT_NE(zel->row(25).find("git.dat"), std::string::npos);
    // Right opens git.dat in the right column, and Right again the file its item chains to.
    zel->send_keys({"Right", "Right"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"→  1:<再構成>")));
    EXPECT_NE(zel->row(25).find("deep.dat"), std::string::npos);
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for("dev"));
    zel->send_keys({"Down", "Enter"});
    const Ending found = end_of(*zel);
    EXPECT_EQ(found.status, normal.status);
    EXPECT_EQ(found.out, normal.out);
    EXPECT_EQ(found.out, "0/1  git rebase -i dev  --verbose\n\n");
}

// Round the cycle each file is searched once: one match, and Esc gives the menu back.
TEST(ChainedSearchOnTerminal, ACycleIsSearchedOnce) {
    auto zel = start_zel();
    zel->send_text("/log");
    ASSERT_TRUE(zel->wait_for(utf8(u8"→  1:<履歴>")));
    EXPECT_NE(zel->row(25).find(utf8(u8"1件")), std::string::npos);
    zel->send_keys({"Escape"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"2:<なし>")));
    zel->send_keys({"Down", "Enter"});
    EXPECT_EQ(end_of(*zel).status, 2);
}

// A chained file that is not there adds nothing, and its line stays the command.
TEST(ChainedSearchOnTerminal, AMissingChainedFileIsTheCommand) {
    auto by_hand = start_zel();
    by_hand->send_keys({"Down", "Enter"});
    const Ending normal = end_of(*by_hand);

    auto zel = start_zel();
    zel->send_text("/missing");
    ASSERT_TRUE(zel->wait_for(utf8(u8"1件")));
    zel->send_keys({"Enter"});
    const Ending found = end_of(*zel);
    EXPECT_EQ(found.status, 2);
    EXPECT_EQ(found.status, normal.status);
    EXPECT_EQ(found.out, normal.out);
}

}  // namespace
