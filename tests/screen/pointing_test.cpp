// Pointing at the menu: a left click chooses the item whose cells it is on and nothing anywhere
// else, a right press puts the bar there for the editing commands.
#include "screen/pointing.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/conio.h"
#include "input/mymouse.h"
#include "menu/model.h"
#include "screen/do_loop.h"
#include "screen/fake_edit_commands.h"
#include "screen/menu_fixture.h"
#include "support/test_support.h"

namespace {

// Parents " 1:A", " 2:B", " 3:LongParentLabelXYZW" on rows 1-3, "End" on row 4; on the parent
// level the child column shows the bar parent's children from row 2: " 1:a1" to "10:a10".
MenuShape three_parents() {
    return {{},
            {{"A", numbered("a", 10)}, {"B", numbered("b", 3)}, {"LongParentLabelXYZW", {}}},
            {"End"}};
}

class Pointing : public testing::Test {
  protected:
    void SetUp() override {
        mymouse_state_reset();
        reset_edit_commands();
        load_shape(menu, three_parents());
        console.with_mouse();
        console.move_to(40, 12);  // the first report only places the pointer
    }
    // A press and a release on one cell, with no motion before them: the bar moves only by
    // where they are.
    void click_at(int button, int column, int row) {
        console.mouse({MouseReport::Kind::press, column, row, button});
        console.mouse({MouseReport::Kind::release, column, row, button});
    }
    std::optional<int> run_loop() {
        try {
            return do_loop(menu);
        } catch (const ScriptRanDry&) {
            return std::nullopt;
        }
    }
    Menu menu;
    HeadlessConsole console;
};

struct ClickCase {
    const char* name;
    std::string keys;  // before the click
    int column, row;
    int lev, i, beeps;  // the choice, or where the bar stays, and the level beeps on the way
    bool chosen = true;
};

// Named in test output by what it is.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftClick : public Pointing, public testing::WithParamInterface<ClickCase> {};

TEST_P(LeftClick, ChoosesTheItemUnderItAndNothingElsewhere) {
    const ClickCase& k = GetParam();
    console.keys(k.keys);
    click_at(1, k.column, k.row);
    EXPECT_EQ(run_loop(), k.chosen ? std::optional<int>(k.i) : std::nullopt);
    EXPECT_EQ(menu.cursor.lev, k.lev);
    EXPECT_EQ(menu.cursor.i, k.i);
    EXPECT_EQ(console.beeps(), k.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, LeftClick,
    testing::Values(ClickCase{"ParentNumber", "", 1, 2, 0, 2, 0},
                    ClickCase{"ParentLabelEnd", "", 4, 2, 0, 2, 0},
                    ClickCase{"PastTheParentLabel", "\x0a", 5, 1, 0, 2, 0, false},
                    ClickCase{"LongParentCutAtTheChildColumn", "", 20, 3, 0, 3, 0},
                    ClickCase{"LongParentUnderTheChildColumn", "", 21, 3, 1, 2, 1},
                    ClickCase{"ChildOfTheBarsParent", "", 21, 4, 1, 3, 1},
                    ClickCase{"TwoDigitChildLabelEnd", "", 26, 11, 1, 10, 1},
                    ClickCase{"PastTheChildLabel", "", 27, 11, 0, 1, 0, false},
                    ClickCase{"ChildHeading", "", 22, 1, 0, 1, 0, false},
                    ClickCase{"EndTitle", "\x0a", 2, 4, 0, 2, 0, false},
                    ClickCase{"EmptyCorner", "\x0a", 70, 20, 0, 2, 0, false},
                    ClickCase{"ChildInsideTheOpenList", "\x0a\x0c", 23, 4, 2, 3, 1},
                    ClickCase{"ParentFromInsideAList", "\x0a\x0c\x0a", 2, 1, 0, 1, 2},
                    ClickCase{"OffItemsInsideAList", "\x0a\x0c\x0a", 30, 20, 2, 2, 1, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST_F(Pointing, TheClickedItemIsLitWhenChosen) {
    click_at(1, 22, 5);
    EXPECT_EQ(run_loop(), 4);
    EXPECT_EQ(console.colour_at(21, 5), bar_attribute(menu.options.highlight_colour));
    EXPECT_EQ(console.colour_at(21, 2), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(1, 1), menu.options.normal_colour);  // the open parent's mark
}

struct RightCase {
    const char* name;
    int column, row;
    int clicks;           // left clicks during the hold
    int column2, row2;    // where they are
    const char* command;  // what the release starts
    int lev, i;           // where the bar is when it starts
};

// Named in test output by what it is.
void PrintTo(const RightCase& c, std::ostream* os) {
    *os << c.name;
}

class RightPress : public Pointing, public testing::WithParamInterface<RightCase> {};

// The commands act on the item the right press was on; the left clicks that count the
// commands move nothing, wherever they are.
TEST_P(RightPress, PutsTheBarOnTheItemFirst) {
    const RightCase& k = GetParam();
    int lev = -1, i = -1;
    edit_action = [&](Menu& menu, const std::string&) {
        lev = menu.cursor.lev;
        i = menu.cursor.i;
        redraw_as_a_command_does(menu);
    };
    console.key(0x0a);
    console.mouse({MouseReport::Kind::press, k.column, k.row, 2});
    for (int n = 0; n < k.clicks; ++n) click_at(1, k.column2, k.row2);
    console.mouse({MouseReport::Kind::release, k.column, k.row, 2});
    EXPECT_EQ(run_loop(), std::nullopt);
    EXPECT_EQ(edit_calls, std::vector<std::string>{k.command});
    EXPECT_EQ(lev, k.lev);
    EXPECT_EQ(i, k.i);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, RightPress,
    testing::Values(RightCase{"AddOnAParent", 3, 1, 0, 0, 0, "add_item", 0, 1},
                    RightCase{"EditAChildOfTheBarsParent", 21, 3, 2, 1, 3, "item_editor", 2, 2},
                    RightCase{"DeleteWithClicksElsewhere", 1, 3, 3, 22, 2, "del_item", 0, 3},
                    RightCase{"CopyOffTheItems", 60, 20, 4, 1, 1, "copy_item", 0, 2}),
    [](const testing::TestParamInfo<RightCase>& info) { return info.param.name; });

struct Cell {
    int column, row;
};

struct MotionCase {
    const char* name;
    std::vector<Cell> path;  // where the pointer goes, a report a cell
    std::string keys;        // typed after it
    int lev, i, beeps;       // where the bar is then
};

class PointerMotion : public Pointing, public testing::WithParamInterface<MotionCase> {};

// Where the terminal reports the pointer wherever it goes, the bar follows it onto items of
// either column and stays where it is over anything else; it moves by no relative step.
TEST_P(PointerMotion, PutsTheBarOnTheItemUnderIt) {
    const MotionCase& k = GetParam();
    console.reports_cells = true;
    for (const Cell& cell : k.path) console.move_to(cell.column, cell.row);
    console.keys(k.keys + "\r");
    EXPECT_EQ(run_loop(), k.i);
    EXPECT_EQ(menu.cursor.lev, k.lev);
    EXPECT_EQ(console.beeps(), k.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PointerMotion,
    testing::Values(MotionCase{"OntoAParent", {{3, 2}}, "", 0, 2, 0},
                    MotionCase{"OntoAChild", {{23, 4}}, "", 1, 3, 1},
                    MotionCase{
                        "OverBlankCellsTheBarStays", {{3, 2}, {70, 20}, {10, 1}}, "", 0, 2, 0},
                    MotionCase{"OverTheHeadingTheBarStays", {{23, 1}}, "", 0, 1, 0},
                    MotionCase{"FromAChildToAParent", {{23, 4}, {2, 2}}, "", 0, 2, 2},
                    MotionCase{"DownAParentsRows", {{2, 1}, {2, 2}, {2, 3}}, "", 0, 3, 0},
                    MotionCase{"KeysMoveOnFromWhereItPointed", {{3, 2}}, "\x0a", 0, 3, 0}),
    [](const testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

// The pointer's moves and clicks in one path: a click on a blank cell after pointing at an item
// chooses nothing, and the bar is where the pointer left it.
TEST_F(Pointing, AClickOnABlankCellAfterPointingChoosesNothing) {
    console.reports_cells = true;
    console.move_to(3, 2).move_to(60, 2).click(1);
    EXPECT_EQ(run_loop(), std::nullopt);
    EXPECT_EQ(menu.cursor.i, 2);
}

TEST(ItemAt, ANumberOfOneDigitIsDrawnWithItsBlank) {
    Menu menu;
    load_shape(menu, three_parents());
    menu.cursor.lev = 0;
    menu.cursor.i = 1;
    EXPECT_EQ(item_at(menu, {1, 1})->i, 1);  // the blank before "1" belongs to the item
    EXPECT_EQ(item_at(menu, {21, 2})->lev, 1);
    EXPECT_FALSE(item_at(menu, {0, 1}));
    EXPECT_FALSE(item_at(menu, {1, 0}));
    menu.cursor.i = 3;  // a parent without children: nothing is shown in the child column
    EXPECT_FALSE(item_at(menu, {21, 2}));
}

}  // namespace
