// The bottom row: the gesture label and the changed-file note go on the terminal's last row when
// it shows fewer rows than the menu's, and what the note covered comes back when it goes.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "input/mymouse.h"
#include "menu/model.h"
#include "screen/do_loop.h"
#include "screen/fake_edit_commands.h"
#include "screen/menu_draw.h"
#include "screen/menu_fixture.h"
#include "support/test_support.h"

namespace {

const std::string kNote = "ファイルが変わっていたので読み直しました。"_sj;

void run_until_dry(Menu& menu) {
    try {
        do_loop(menu);
        ADD_FAILURE() << "the loop returned";
    } catch (const ScriptRanDry&) {
    }
}

struct LabelCase {
    int shown_rows;
    int list_limit;
    int row;  // of the label
};

// Named in test output by what it is.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.shown_rows << " rows, " << c.list_limit - 1 << " items";
}

class GestureLabelRow : public testing::TestWithParam<LabelCase> {
  protected:
    Menu menu;
};

TEST_P(GestureLabelRow, IsTheLowerOfTheMenusAndTheTerminalsLastRow) {
    const LabelCase& k = GetParam();
    HeadlessConsole console(k.shown_rows);
    mymouse_state_reset();
    reset_edit_commands();
    load_shape(menu, {{}, {{"A", {"a1"}}}, {}});
    menu.options.list_limit = menu.options.entry_limit = k.list_limit;
    console.with_mouse();
    console.move_to(40, 12).press(2).click(1);
    run_until_dry(menu);
    EXPECT_EQ(bottom_row(menu.options), k.row);
    EXPECT_EQ(console.text(73, k.row, 5), "ｴﾃﾞｨﾀ"_sj);
}

INSTANTIATE_TEST_SUITE_P(Rows, GestureLabelRow,
                         testing::Values(LabelCase{25, 21, 25}, LabelCase{24, 21, 24},
                                         LabelCase{12, 21, 12}, LabelCase{40, 30, 34},
                                         LabelCase{30, 30, 30}),
                         [](const testing::TestParamInfo<LabelCase>& info) {
                             return std::to_string(info.param.shown_rows) + "RowsLimit" +
                                    std::to_string(info.param.list_limit - 1);
                         });

// On 24 rows the child column of A reaches the last row: heading, 20 children (rows 2-21),
// three end titles (rows 22-24). A command inside the list finds the file changed and reloads.
class ReloadNote : public testing::Test {
  protected:
    void SetUp() override {
        mymouse_state_reset();
        reset_edit_commands();
        load_shape(menu, {{}, {{"A", numbered("a", 20)}, {"B", {}}}, {"E1", "E2", "E3"}});
        edit_action = [](Menu& menu, const std::string&) {
            menu.content.reloaded_note = true;
            redraw_as_a_command_does(menu);
        };
        console.scan(kScanRight).scan(kScanF1 + 4);  // into A's list, then F5
    }
    Menu menu;
    HeadlessConsole console{24};
};

TEST_F(ReloadNote, IsShownOnTheLastRowOverTheMenu) {
    run_until_dry(menu);
    EXPECT_EQ(console.text(1, 24, static_cast<int>(kNote.size())), kNote);
    EXPECT_EQ(console.colour_at(1, 24), menu.options.highlight_colour);
}

TEST_F(ReloadNote, GivesBackWhatItCoveredAtTheNextKey) {
    console.key('x');
    run_until_dry(menu);
    EXPECT_FALSE(menu.content.reloaded_note);
    EXPECT_EQ(console.row_text(24), std::string(20, ' ') + "E3");
    EXPECT_EQ(console.row_text(3), "E1" + std::string(18, ' ') + " 2:a2");
    EXPECT_EQ(console.colour_at(1, 1), menu.options.normal_colour);  // the open parent's mark
    EXPECT_EQ(console.colour_at(21, 2),
              bar_attribute(menu.options.highlight_colour));  // the bar on child 1
}

// The first screen says how many items the limits left out, and how option l raises them; the
// note goes at the first key, and the menu under it comes back.
TEST(LeftOutNote, IsOnTheFirstScreenUntilAKey) {
    struct Case {
        int entry_limit;
        std::string note;
    };
    const Case cases[] = {
        {21, "表示しきれない項目が 5 個あります。オプション l で上限を 29 にできます。"_sj},
        {30, "表示しきれない項目が 5 個あります。"_sj},
    };
    for (const Case& c : cases) {
        mymouse_state_reset();
        reset_edit_commands();
        Menu menu;
        load_shape(menu, {{}, {{"A", numbered("a", 20)}, {"B", {}}}, {"E1", "E2", "E3"}});
        menu.options.entry_limit = menu.options.list_limit = c.entry_limit;
        menu.content.dropped_items = 5;
        HeadlessConsole console(24);
        run_until_dry(menu);
        EXPECT_EQ(console.row_text(24), c.note);
        HeadlessConsole again(24);
        again.key('x');
        run_until_dry(menu);
        EXPECT_EQ(again.row_text(24), std::string(20, ' ') + "E3");
        EXPECT_FALSE(menu.content.dropped_note);
    }
}

// What a load found that the user must know (a suffix too long for a line, a copy a cut-off
// rewrite left) stands above the bottom row on the first screen, until the next key.
TEST(LoadNotes, StandOnTheFirstScreenUntilTheNextKey) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "after a key" : "first screen");
        Menu menu;
        HeadlessConsole console;
        mymouse_state_reset();
        reset_edit_commands();
        load_shape(menu, {{}, {{"A", {"a1"}}}, {}});
        menu.content.suffix_note = true;
        std::strcpy(menu.content.left_behind, "main.$$$");
        std::strcpy(menu.content.left_behind_of, "it's.dat");
        if (key) console.key('x');
        run_loop(menu);
        const int bottom = bottom_row(menu.options);
        const std::string rows[] = {console.row_text(bottom - 3), console.row_text(bottom - 2),
                                    console.row_text(bottom - 1)};
        if (key) {
            for (const std::string& row : rows) EXPECT_EQ(row, "");
            continue;
        }
        EXPECT_EQ(rows[0], "main.$$$ が残っています。途中で切れた書き換えの前の内容です。"_sj);
        EXPECT_EQ(rows[1], "  戻すには: mv 'main.$$$' 'it'\\''s.dat'"_sj);
        EXPECT_EQ(rows[2],
                  "サフィックス行が長すぎます。1022 バイトを超えた分は次の行になりました。"_sj);
    }
}

// A copy that another menu file of the same stem may have left is named without a line that
// would put it back over the wrong file.
TEST(LoadNotes, ACopyOfAnUncertainFileGetsNoLineToPutItBack) {
    Menu menu;
    HeadlessConsole console;
    mymouse_state_reset();
    reset_edit_commands();
    load_shape(menu, {{}, {{"A", {"a1"}}}, {}});
    std::strcpy(menu.content.left_behind, "menu.$$$");
    run_loop(menu);
    EXPECT_EQ(console.row_text(bottom_row(menu.options) - 1),
              "  menu.$$$ は同じ名前の別のメニューの写しかもしれません。中を確かめてください。"_sj);
}

TEST(EmptyMenu, SaysSoBelowItsTitles) {
    Menu menu;
    HeadlessConsole console;
    mymouse_state_reset();
    reset_edit_commands();
    load_shape(menu, {{"Title"}, {}, {"End"}});
    console.key('x');
    run_until_dry(menu);
    EXPECT_EQ(console.row_text(1), "Title");
    EXPECT_EQ(console.row_text(2), "End");
    EXPECT_EQ(console.row_text(3), "項目がありません。 Ins: 追加   Esc: 終了"_sj);
}

}  // namespace
