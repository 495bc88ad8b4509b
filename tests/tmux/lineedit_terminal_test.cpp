// Editing an item on a real terminal: the right-button gesture opens the field editor, text
// typed as UTF-8 reaches the data file as Shift-JIS, and the answer stores or declines.
#include <unistd.h>

#include <string>

#include "charset/sjis_literal.h"
#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// The _sj literals here are Shift-JIS, as the data file holds them.
const std::string kMenu = "#タイトル\r\nラベル echo a\r\n/子 echo b\r\nB echo c\r\n"_sj;

class LineEditOnTerminal : public testing::TestWithParam<std::string> {
  protected:
    std::unique_ptr<TmuxSession> start(const std::string& names = "") {
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.start = false;
        auto zel = std::make_unique<TmuxSession>(std::vector<std::string>{"menu.dat"}, options);
        write_file(zel->path("menu.dat"), kMenu);
        if (!names.empty()) write_file(zel->path("menu.fld"), names);
        zel->start();
        return zel;
    }

    // Hold the right button and click the left one twice: the item editor on the item under
    // the cursor.
    static testing::AssertionResult open_editor(TmuxSession& zel) {
        if (auto shown = zel.wait_for(utf8(u8"ラベル")); !shown) return shown;
        zel.right_hold(2);
        return zel.wait_for(utf8(u8"項目の編集"));
    }

    static testing::AssertionResult wait_row(const TmuxSession& zel, int y,
                                             const std::string& text) {
        for (int waited = 0; waited < TmuxSession::kDefaultWaitMs; waited += 20) {
            if (zel.row(y) == text) return testing::AssertionSuccess();
            usleep(20 * 1000);
        }
        return testing::AssertionFailure() << "row " << y << " is \"" << zel.row(y) << "\"";
    }

    static void quit(TmuxSession& zel) {
        zel.send_keys({"C-c"});
        ASSERT_TRUE(zel.wait_exit());
    }
};

TEST_P(LineEditOnTerminal, JapaneseTypedInBothModesIsStoredAsShiftJis) {
    auto zel = start();
    ASSERT_TRUE(open_editor(*zel));
    ASSERT_TRUE(zel->wait_for(utf8(u8"ﾌｨｰﾙﾄﾞ 1:ラベル")));
    EXPECT_EQ(zel->row(6), utf8(u8"         ﾌｨｰﾙﾄﾞ 2:echo"));
    zel->send_text(utf8(u8"新しい"));  // insert before the label
    ASSERT_TRUE(zel->wait_for(utf8(u8"新しいラベル")));
    zel->send_keys({"End", "IC"});  // overwrite from the last character
    zel->send_keys({"Left"});
    zel->send_text(utf8(u8"表"));  // "ル" becomes "表"
    zel->send_keys({"Down", "End"});
    zel->send_text("ed");
    zel->send_keys({"Enter"});  // editing ends
    ASSERT_TRUE(zel->wait_for(utf8(u8"ﾃﾞｰﾀ：新しいラベ表 echoed a")));
    EXPECT_EQ(zel->row(11), utf8(u8" 編集結果を登録します。"));
    zel->send_keys({"Enter"});                       // stored
    ASSERT_TRUE(zel->wait_for(utf8(u8"タイトル")));  // the menu again
    EXPECT_EQ(zel->row(2), utf8(u8" 1:新しいラベ表"));
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#タイトル\r\n新しいラベ表 echoed a\r\n/子 echo b\r\nB echo c\r\n"_sj);
    quit(*zel);
}

TEST_P(LineEditOnTerminal, AnotherKeyDeclinesAndTheFileStays) {
    auto zel = start();
    ASSERT_TRUE(open_editor(*zel));
    zel->send_text("X");
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"ﾃﾞｰﾀ：Xラベル echo a")));
    zel->send_text("n");
    ASSERT_TRUE(zel->wait_for(utf8(u8"タイトル")));
    EXPECT_EQ(zel->row(2).substr(0, 12), utf8(u8" 1:ラベル"));
    EXPECT_EQ(read_file(zel->path("menu.dat")), kMenu);
    quit(*zel);
}

TEST_P(LineEditOnTerminal, FieldsAddedAndClearedByChordsAndALeftClickEnds) {
    auto zel = start("ラベル\r\nコマンド\r\n"_sj);  // Shift-JIS, as the data file
    ASSERT_TRUE(open_editor(*zel));
    ASSERT_TRUE(zel->wait_for(utf8(u8"           ラベル:ラベル")));
    EXPECT_EQ(zel->row(6), utf8(u8"         コマンド:echo"));
    // Keys typed at once would overtake the mouse reports: each gesture is seen done first.
    zel->right_hold(3);  // clear the label
    ASSERT_TRUE(wait_row(*zel, 5, utf8(u8"           ラベル:")));
    zel->send_keys({"Down"});
    zel->right_hold(1);  // add a field behind the command
    ASSERT_TRUE(zel->wait_for(utf8(u8"ﾌｨｰﾙﾄﾞ 4:a")));
    zel->send_keys({"Down", "DC"});
    zel->send_text("-n");  // a leading "-" is text, not a flag of tmux
    ASSERT_TRUE(zel->wait_for(utf8(u8"ﾌｨｰﾙﾄﾞ 3:-n")));
    zel->mouse_click(0);  // ends editing
    // The cleared label is one blank, and field 0 is taken as it stands.
    ASSERT_TRUE(zel->wait_for(utf8(u8"ﾃﾞｰﾀ：  echo -n a")));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"タイトル")));
    EXPECT_EQ(zel->row(2), " 1:B");  // the line begins with a blank: no item any more
    EXPECT_EQ(read_file(zel->path("menu.dat")),
              "#タイトル\r\n  echo -n a\r\n/子 echo b\r\nB echo c\r\n"_sj);
    quit(*zel);
}

INSTANTIATE_TEST_SUITE_P(Terminals, LineEditOnTerminal, testing::ValuesIn(kTerminalTypes),
                         terminal_name);

}  // namespace
