/*
 * Scripted keys and mouse events drive the selection loop over small menus, and the tests check
 * what it returns, where the cursor ends and what is on the screen. The fixtures build on one
 * another: the base one loads a menu of three parents, and those derived from it swap in twelve
 * parents or add a mouse. Events are queued on the console first and are used up when the loop
 * runs; a script that ends without a choice gives an empty result. The cursor's lev is 0 among the
 * parents, otherwise the number of the parent whose list is open, and i counts items from 1.
 * Editing commands are fakes that record their names in edit_calls and run edit_action, through
 * which a test can change or redraw the menu in the middle of the loop.
 */
#include "screen/do_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "input/mymouse.h"
#include "screen/fake_edit_commands.h"
#include "screen/menu_fixture.h"
#include "support/test_support.h"

namespace {

// Parents on rows 1-3: A with 10 children, B with 3, C with none; "End" on row 4.
MenuShape ten_three_none() {
    // The three parts are the lines above the list, the parents with their children, and the lines
    // below. The first is empty here, so parent n stands on row n; a title line would shift the
    // rows the tests read.
    return {{}, {{"A", numbered("a", 10)}, {"B", numbered("b", 3)}, {"C", {}}}, {"End"}};
}

// P1 to P12; only P5 has children.
MenuShape twelve_parents() {
    // More than nine parents are needed for the number tests: with twelve, a first digit 1 can
    // still become 10, 11 or 12, so the loop has to wait for another key.
    MenuShape shape;
    for (int k = 1; k <= 12; ++k) shape.parents.push_back({"P" + std::to_string(k), {}});
    // The vector counts from 0 and the cursor from 1, so index 4 is P5.
    shape.parents[4].children = numbered("p", 2);
    return shape;
}

// Cases are shown by their names in failure messages.
template <class Case>
requires requires(const Case& c) {
    // The constraint limits the template to case types with a name member. StartCase and
    // MotionCase have none and bring their own overloads.
    c.name;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case types.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Reads the child column, which starts at column 21, without its trailing blanks. Its heading is
// on row 1, so child n is on row n + 1 and the end titles follow the last child.
std::string child_text(const HeadlessConsole& console, int row) {
    std::string text = console.text(21, row, 60);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// GoogleTest builds a new fixture for each test and each parameter, so menu and console start
// fresh. The mouse state and the fake commands are not members and have to be reset in SetUp.
class SelectionLoop : public testing::Test {
  protected:
    void SetUp() override {
        mymouse_state_reset();  // as at program load: no button reads down without a driver
        // Must come before a test sets edit_action, and keeps calls recorded by an earlier test
        // out of the exact comparisons of edit_calls.
        reset_edit_commands();
        load_shape(menu, ten_three_none());
    }
    Menu menu;
    HeadlessConsole console;
};

struct KeyCase {
    const char* name;
    // A std::string built from a character list, because the IBM keys start with a 0 byte, which
    // would end a C string at once.
    std::string keys;
    // The cursor expected after the last key, and the beeps of the whole run.
    int lev, i, beeps;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from SelectionLoop.
class SelectionKeys : public SelectionLoop, public testing::WithParamInterface<KeyCase> {};

// Both keyboard conventions: the IBM 0 byte and scan code, the PC-98 control codes.
TEST_P(SelectionKeys, MoveTheCursor) {
    const KeyCase& k = GetParam();
    console.keys(k.keys);
    EXPECT_EQ(run_loop(menu), std::nullopt);
    EXPECT_EQ(menu.cursor.lev, k.lev);
    EXPECT_EQ(menu.cursor.i, k.i);
    EXPECT_EQ(console.beeps(), k.beeps);
}

// Opening and leaving a list beep once each, and plain moves are silent. "PMPK" goes down to B,
// opens it (beep), goes down to b2 and leaves (beep), which ends on parent 2 with two beeps. C has
// no children, so Right beeps there but stays on the parent level.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectionKeys,
    testing::Values(KeyCase{"Nothing", "", 0, 1, 0}, KeyCase{"IbmDown", {'\0', 'P'}, 0, 2, 0},
                    KeyCase{"Pc98Down", "\x0a", 0, 2, 0}, KeyCase{"CapitalP", "P", 0, 2, 0},
                    KeyCase{"IbmUpWraps", {'\0', 'H'}, 0, 3, 0},
                    KeyCase{"Pc98UpWraps", "\x0b", 0, 3, 0},
                    KeyCase{"DownWraps", "\x0a\x0a\x0a", 0, 1, 0},
                    KeyCase{"IbmRightOpens", {'\0', 'M'}, 1, 1, 1},
                    KeyCase{"Pc98RightOpens", "\x0c", 1, 1, 1},
                    KeyCase{"UpInsideWraps", "\x0c\x0b", 1, 10, 1},
                    KeyCase{"Pc98LeftLeaves", "\x0c\x0a\x08", 0, 1, 2},
                    KeyCase{"IbmLeftLeaves", {'\0', 'M', '\0', 'K'}, 0, 1, 2},
                    KeyCase{"LettersMoveLikeArrows", "PMPK", 0, 2, 2},
                    KeyCase{"LeftOnParentLevelIsSilent", "\x08K", 0, 1, 0},
                    KeyCase{"RightInsideIsSilent", "\x0c\x0cM", 1, 1, 1},
                    KeyCase{"RightOnChildlessParentOnlyBeeps", "\x0b\x0c", 0, 3, 1},
                    KeyCase{"OtherKeysDoNothing", "x\x01 ", 0, 1, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

struct CommandKeyCase {
    const char* name;
    std::string keys;
    const char* command;  // nullptr: none runs
    // The cursor after the command and after the move that may follow it, not where the command
    // was started.
    int lev, i;
};

// Gives the two characters of an IBM key as a string, so that keys can be joined with +. The
// braces make a character list, which keeps the 0 byte.
std::string ibm(int scan) {
    return {'\0', static_cast<char>(scan)};
}

class CommandKeys : public SelectionLoop, public testing::WithParamInterface<CommandKeyCase> {};

// The IBM keys of the editing commands, after moves of either keyboard. The pass goes on as after
// the gesture of the same command, except that the bar stays on an item edited with F2.
TEST_P(CommandKeys, StartTheirCommand) {
    const CommandKeyCase& k = GetParam();
    console.keys(k.keys);
    EXPECT_EQ(run_loop(menu), std::nullopt);
    if (k.command) {
        // Comparing the whole list also fails if the command runs twice or another one runs as
        // well.
        EXPECT_EQ(edit_calls, std::vector<std::string>{k.command});
    } else {
        EXPECT_TRUE(edit_calls.empty());
    }
    EXPECT_EQ(menu.cursor.lev, k.lev);
    EXPECT_EQ(menu.cursor.i, k.i);
}

// "RS<B?>" holds the characters 0x52, 0x53, 0x3C, 0x42, 0x3F and 0x3E, the scan codes of the
// command keys without the 0 byte before them, so no command may run. In the F2 case the keys open
// A and go down to child 2, and the cursor is still at (1, 2) afterwards; Ins from the same place
// ends on parent 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommandKeys,
    testing::Values(CommandKeyCase{"InsAdds", ibm(0x52), "add_item", 0, 1},
                    CommandKeyCase{"InsInsideAListGoesUpAsTheGesture", "\x0c\x0a" + ibm(0x52),
                                   "add_item", 0, 1},
                    CommandKeyCase{"F2EditsAndTheBarStays", ibm('M') + ibm('P') + ibm(0x3C),
                                   "item_editor", 1, 2},
                    CommandKeyCase{"DelDeletes", "\x0a" + ibm(0x53), "del_item", 0, 2},
                    CommandKeyCase{"F8Deletes", ibm('P') + ibm(0x42), "del_item", 0, 2},
                    CommandKeyCase{"F5Copies", "\x0c\x0a" + ibm(0x3F), "copy_item", 1, 2},
                    CommandKeyCase{"F4OpensTheEditor", ibm(0x3E), "external_editor_by_key", 0, 1},
                    CommandKeyCase{"LettersOfTheirScanCodesDoNothing", "RS<B?>", nullptr, 0, 1},
                    CommandKeyCase{"OtherFunctionKeysDoNothing", ibm(0x3B) + ibm(0x44), nullptr, 0,
                                   1}),
    [](const testing::TestParamInfo<CommandKeyCase>& info) { return info.param.name; });

// Esc leaves as Ctrl-C does, from either level.
TEST_F(SelectionLoop, EscEndsTheRunWithoutAChoice) {
    // The second script opens A's list and goes down to its second child before Esc.
    for (const std::string& keys : {std::string("\x1b"), std::string("\x0c\x0a\x1b")}) {
        // Each pass has its own console, so no screen or unread key is carried over from the pass
        // before.
        HeadlessConsole fresh;
        load_shape(menu, ten_three_none());
        fresh.keys(keys);
        try {
            do_loop(menu);
            ADD_FAILURE() << "the loop returned";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, 130);
        }
    }
}

TEST_F(SelectionLoop, EnterChoosesTheHighlightedItemOnEitherLevel) {
    console.keys("\r");
    EXPECT_EQ(run_loop(menu), 1);
    EXPECT_EQ(menu.cursor.lev, 0);  // a parent with children is chosen, not opened
    load_shape(menu, ten_three_none());
    // Down to B, Right into its list, then Up wraps from b1 to b3. The result 3 is the number
    // within that list, and only lev tells that it belongs to parent 2.
    console.keys("\x0a\x0c\x0b\r");
    EXPECT_EQ(run_loop(menu), 3);
    EXPECT_EQ(menu.cursor.lev, 2);
}

TEST_F(SelectionLoop, DownMovesTheBarAndTheChildColumnFollows) {
    console.keys("\x0a");
    run_loop(menu);
    EXPECT_EQ(console.colour_at(1, 1), 3);
    EXPECT_EQ(console.colour_at(1, 2), bar_attribute(7));
    EXPECT_EQ(child_text(console, 1), "★ B ★"_sj);
    // B has three children on rows 2 to 4, so "End" moves up to row 5, where A's fourth child
    // stood before.
    EXPECT_EQ(child_text(console, 5), "End");
    EXPECT_EQ(console.cursor_type(), 0);
}

TEST_F(SelectionLoop, AnOpenedListKeepsItsParentMarked) {
    console.keys("\x0a\x0c\x0a");
    run_loop(menu);
    EXPECT_EQ(console.row_text(2), " 2:B                 1:b1");
    // Three colours tell the states apart: 6 marks the parent whose list is open, 3 is a plain
    // item, and the bar is on the current child b2, on row 3 below the heading.
    EXPECT_EQ(console.colour_at(1, 2), 6);
    EXPECT_EQ(console.colour_at(21, 2), 3);
    EXPECT_EQ(console.colour_at(21, 3), bar_attribute(7));
}

TEST_F(SelectionLoop, LeavingAListLightsItsParentAndKeepsItsChildrenShown) {
    console.keys("\x0a\x0c\x0a\x08");
    run_loop(menu);
    EXPECT_EQ(console.colour_at(1, 2), bar_attribute(7));
    // b2 had the bar when the list was left. It has to stay on the screen but go back to the plain
    // colour.
    EXPECT_EQ(child_text(console, 3), " 2:b2");
    EXPECT_EQ(console.colour_at(21, 3), 3);
}

struct NumberCase {
    const char* name;
    std::string keys;
    // Empty when the number only moves the cursor, is refused, is cancelled or is still
    // unfinished.
    std::optional<int> chosen;
    int lev, i;
    // Text left on row 20 when the script ends; an empty string means that the prompt has been
    // taken away.
    const char* prompt;
};

class NumberEntry : public SelectionLoop, public testing::WithParamInterface<NumberCase> {
  protected:
    // The base SetUp has to run first: it loads the three-parent menu, which is then replaced by
    // the twelve parents.
    void SetUp() override {
        SelectionLoop::SetUp();
        load_shape(menu, twelve_parents());
    }
};

TEST_P(NumberEntry, ChoosesMovesOrKeepsTheCursor) {
    const NumberCase& k = GetParam();
    console.keys(k.keys);
    EXPECT_EQ(run_loop(menu), k.chosen);
    EXPECT_EQ(menu.cursor.lev, k.lev);
    EXPECT_EQ(menu.cursor.i, k.i);
    EXPECT_EQ(console.row_text(20), k.prompt);
}

// A second digit ends the number without Enter, and the prompt still shows only the first: "12"
// chooses 12 and leaves ":1". "13" ends the same way but is past the list, so the cursor stays.
// Some scripts are split into two literals because a hex escape takes in all hex digits after it:
// "\x0a" directly followed by 2 would be read as one character.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberEntry,
    testing::Values(
        NumberCase{"TwoDigitsChoose", "12", 12, 0, 12, " 番号入力 :1"_sj},
        NumberCase{"OneDigitAndEnter", "3\r", 3, 0, 3, " 番号入力 :3"_sj},
        NumberCase{"OtherKeysAreDropped",
                   "1x\x0a"
                   "2",
                   12, 0, 12, " 番号入力 :1"_sj},
        NumberCase{"ParentWithChildrenTakesTheCursor", "5\r", std::nullopt, 0, 5,
                   " 番号入力 :5"_sj},
        NumberCase{"ZeroKeepsTheCursor",
                   "\x0a"
                   "0\r",
                   std::nullopt, 0, 2, " 番号入力 :0"_sj},
        NumberCase{"PastTheListKeepsTheCursor", "13", std::nullopt, 0, 1, " 番号入力 :1"_sj},
        NumberCase{"WaitsForTheSecondDigit", "1", std::nullopt, 0, 1, " 番号入力 :1"_sj},
        NumberCase{"ChildChosenInsideItsList",
                   "5\r\x0c"
                   "2\r",
                   2, 5, 2, " 番号入力 :2"_sj},
        NumberCase{"PastTheChildList",
                   "5\r\x0c"
                   "3\r",
                   std::nullopt, 5, 1, " 番号入力 :3"_sj},
        NumberCase{"EscCancelsAndTakesThePromptAway",
                   "\x0a"
                   "1\x1b",
                   std::nullopt, 0, 2, ""},
        NumberCase{"EscInsideAChildList",
                   "5\r\x0c\x0a"
                   "1\x1b",
                   std::nullopt, 5, 2, ""}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST_F(NumberEntry, EscInsideAChildListKeepsItOpen) {
    // Goes to P5, opens its list, moves down to child 2 and starts a number. Esc here cancels only
    // the number; with no number begun it would end the run.
    console.keys(
        "5\r\x0c\x0a"
        "2\x1b");
    run_loop(menu);
    EXPECT_EQ(console.colour_at(1, 5), 6);  // the open parent's mark
    EXPECT_EQ(console.colour_at(21, 3), bar_attribute(7));
    EXPECT_EQ(child_text(console, 1), "★ P5 ★"_sj);
}

TEST_F(NumberEntry, AParentWithChildrenShowsThemWithoutOpening) {
    // Unlike Enter on the bar, which chooses a parent with children, a typed number only moves the
    // bar to it, so the children show while the cursor stays on the parent level.
    console.keys("5\r");
    run_loop(menu);
    EXPECT_EQ(child_text(console, 1), "★ P5 ★"_sj);
    EXPECT_EQ(console.colour_at(1, 5), bar_attribute(7));
    EXPECT_EQ(console.colour_at(1, 1), 3);
}

struct StartCase {
    // c_pos is the start option as set, i the parent that gets the bar.
    int c_pos, i;
};

// Named in test output by what it is.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << "p" << c.c_pos;
}

class StartParent : public SelectionLoop, public testing::WithParamInterface<StartCase> {};

// A start parent outside the list is taken as the nearest one.
TEST_P(StartParent, LightsTheStartParentAndShowsItsChildren) {
    // Has to be set before the loop runs, since no key is sent and the start position alone
    // decides what is drawn.
    menu.options.c_pos = GetParam().c_pos;
    run_loop(menu);
    const int i = GetParam().i;
    EXPECT_EQ(menu.cursor.i, i);
    EXPECT_EQ(console.colour_at(1, i), bar_attribute(7));
    // Parent 3 is C, which has no children, so even the heading row of the child column stays
    // blank.
    EXPECT_EQ(child_text(console, 1), i == 3 ? "" : i == 1 ? "★ A ★"_sj : "★ B ★"_sj);
}

// There are three parents, so 0 and -4 become 1, and 9 becomes 3.
INSTANTIATE_TEST_SUITE_P(Starts, StartParent,
                         testing::Values(StartCase{1, 1}, StartCase{2, 2}, StartCase{3, 3},
                                         StartCase{0, 1}, StartCase{-4, 1}, StartCase{9, 3}));

TEST_F(SelectionLoop, AStartParentWithOneChildShowsItFromTheFirstDrawing) {
    load_shape(menu, {{}, {{"A", {"only"}}}, {}});
    // No key is queued, so the child can only come from the drawing at the start.
    run_loop(menu);
    EXPECT_EQ(child_text(console, 2), " 1:only");
}

// Without parents there is nothing to move to or choose; the loop keeps waiting.
TEST_F(SelectionLoop, AnEmptyMenuChoosesNothing) {
    load_shape(menu, {{"Title"}, {}, {"End"}});
    console.with_mouse();
    // Tries Enter, Down, Up, a typed number and a click in one script. None may choose an item or
    // move the cursor, whose i is 0 when there are no parents.
    console.keys("\r").scan('P').key(0x0b).keys("1\r").move_to(5, 5).click(1);
    EXPECT_EQ(run_loop(menu), std::nullopt);
    EXPECT_EQ(menu.cursor.i, 0);
    EXPECT_EQ(console.row_text(1), "Title");
    EXPECT_EQ(console.row_text(2), "End");
}

class MouseSelection : public SelectionLoop {
  protected:
    void SetUp() override {
        SelectionLoop::SetUp();
        console.with_mouse();
        // This first position is the reference for later moves and makes no step itself. A test
        // that queues other positions has to count its cells from (40, 12).
        console.move_to(40, 12);  // where the physical pointer is
    }
};

struct MotionScript {
    const char* name;
    // Relative to the position before; the test adds them up, because the console takes absolute
    // cells.
    std::vector<std::pair<int, int>> moves;  // physical pointer moves, in cells
    int lev, i;
};

class MouseMotion : public MouseSelection, public testing::WithParamInterface<MotionScript> {};

// Home is (40, 40) with step values of 20: three cells (24 units) make a step, two do not,
// and each step is counted from home again.
TEST_P(MouseMotion, StepsOneItemPerEvent) {
    // Has to match the position queued in SetUp, or the first move would be longer than its case
    // says.
    int column = 40, row = 12;
    for (auto [dx, dy] : GetParam().moves) console.move_to(column += dx, row += dy);
    run_loop(menu);
    EXPECT_EQ(menu.cursor.lev, GetParam().lev);
    EXPECT_EQ(menu.cursor.i, GetParam().i);
}

// A cell is 8 units and a step needs more than 20. Two cells are 16 units, no step; three single
// cells add up to 24 and make one. Twelve cells at once are 96 units but still one step, as the
// pointer is put back home after it. With both axes out of the band, the vertical one wins.
INSTANTIATE_TEST_SUITE_P(
    Moves, MouseMotion,
    testing::Values(MotionScript{"TwoCellsAreNoStep", {{0, 2}, {2, 0}, {0, -2}}, 0, 1},
                    MotionScript{"ThreeCellsDown", {{0, 3}}, 0, 2},
                    MotionScript{"OneCellAtATime", {{0, 1}, {0, 1}, {0, 1}}, 0, 2},
                    MotionScript{"TwoStepsDown", {{0, 3}, {0, 3}}, 0, 3},
                    MotionScript{"FarDownIsOneStep", {{0, 12}}, 0, 2},
                    MotionScript{"UpWraps", {{0, -3}}, 0, 3},
                    MotionScript{"DownBeforeRight", {{3, 3}}, 0, 2},
                    MotionScript{"RightOpens", {{3, 0}}, 1, 1},
                    MotionScript{"RightThenDown", {{3, 0}, {0, 3}}, 1, 2},
                    MotionScript{"RightThenLeft", {{0, 3}, {3, 0}, {-3, 0}}, 0, 2}),
    [](const testing::TestParamInfo<MotionScript>& info) { return info.param.name; });

TEST_F(MouseSelection, ThePointerGoesHomeAfterEveryEventKeysIncluded) {
    // Two cells down, a key, then one more cell. Without the return home at the key they would add
    // up to three cells and move the bar to item 2.
    console.move_to(40, 14).key('x').move_to(40, 15);
    run_loop(menu);
    EXPECT_EQ(menu.cursor.i, 1);
}

// The position stays the same in all three reports, so only the notches count: from 1 to 2, to 3
// and back to 2.
TEST_F(MouseSelection, AWheelNotchIsOneStep) {
    console.mouse({MouseReport::Kind::wheel_down, 40, 12, 0});
    console.mouse({MouseReport::Kind::wheel_down, 40, 12, 0});
    console.mouse({MouseReport::Kind::wheel_up, 40, 12, 0});
    run_loop(menu);
    EXPECT_EQ(menu.cursor.i, 2);
}

TEST_F(MouseSelection, ALeftClickChoosesTheHighlightedItem) {
    // Down puts the bar on item 2. The pointer then moves two cells on each axis, too little for a
    // step, so the click chooses item 2, whatever is under the pointer.
    console.key(0x0a).move_to(42, 14).click(1);
    EXPECT_EQ(run_loop(menu), 2);
    EXPECT_EQ(menu.cursor.lev, 0);
}

struct GestureCase {
    const char* name;
    // Left clicks made while the right button is held down.
    int clicks;
    const char* command;  // nullptr: none runs
    const char* label;    // at column 73 when the right button is released
};

class RightGesture : public MouseSelection, public testing::WithParamInterface<GestureCase> {};

TEST_P(RightGesture, StartsTheCommandItsLabelNames) {
    const GestureCase& k = GetParam();
    std::string label_at_call;
    // The label is copied as the command starts, because the loop goes on afterwards. A cancelled
    // gesture runs no command, so its label is read from the screen after the loop.
    edit_action = [&](Menu&, const std::string&) { label_at_call = console.text(73, 25, 6); };
    console.key(0x0a).press(2);
    for (int n = 0; n < k.clicks; ++n) console.click(1);
    console.release(2);
    run_loop(menu);
    if (k.command == nullptr) {
        EXPECT_TRUE(edit_calls.empty());
        EXPECT_EQ(console.text(73, 25, 6), k.label);
    } else {
        EXPECT_EQ(edit_calls, std::vector<std::string>{k.command});
        EXPECT_EQ(label_at_call, k.label);
    }
    EXPECT_EQ(menu.cursor.lev, 0);
    // The Down key put the cursor on item 2 before the gesture, so the Up after the item editor
    // ends on 1 and the other gestures stay on 2.
    EXPECT_EQ(menu.cursor.i, k.clicks == 2 ? 1 : 2);  // the item editor is followed by Up
}

INSTANTIATE_TEST_SUITE_P(Gestures, RightGesture,
                         testing::Values(GestureCase{"Add", 0, "add_item", "      "},
                                         GestureCase{"Editor", 1, "external_editor", "ｴﾃﾞｨﾀ "_sj},
                                         GestureCase{"Edit", 2, "item_editor", "編集  "_sj},
                                         GestureCase{"Delete", 3, "del_item", "削除  "_sj},
                                         GestureCase{"Copy", 4, "copy_item", "ｺﾋﾟｰ  "_sj},
                                         GestureCase{"FiveCancel", 5, nullptr, "      "},
                                         GestureCase{"SixCancel", 6, nullptr, "      "}),
                         [](const testing::TestParamInfo<GestureCase>& info) {
                             return info.param.name;
                         });

TEST_F(MouseSelection, TheLabelIsHeldWhileTheRightButtonIs) {
    // The script ends with the right button still down, so the label of two clicks is on the
    // screen and no command has started.
    console.press(2).click(1).click(1);
    run_loop(menu);
    EXPECT_EQ(console.text(73, 25, 5), "編集 "_sj);
    EXPECT_TRUE(edit_calls.empty());
}

// The label goes four rows below the list limit if the terminal has that many: limit 30 gives row
// 34, which needs a console taller than 30 rows.
TEST(GestureLabel, WithTheLongerListsItIsWrittenLower) {
    Menu menu;
    HeadlessConsole tall(40);
    mymouse_state_reset();
    reset_edit_commands();
    load_shape(menu, ten_three_none());
    menu.options.list_limit = menu.options.entry_limit = 30;
    tall.with_mouse();
    tall.move_to(40, 12).press(2).click(1);
    run_loop(menu);
    EXPECT_EQ(tall.text(73, 34, 5), "ｴﾃﾞｨﾀ"_sj);
}

// The right button going down before a left click has ended, or the middle button, starts
// the external editor; after it Left takes a child list back to the parent level.
TEST_F(MouseSelection, BothButtonsOrTheMiddleOneStartTheExternalEditor) {
    // Right opens A's list with one beep. Left is still down when the right button goes down, so
    // this is no click, and the Left after the editor gives the second beep.
    console.key(0x0c).press(1).press(2).release(1).release(2);
    run_loop(menu);
    EXPECT_EQ(edit_calls, std::vector<std::string>{"external_editor"});
    EXPECT_EQ(menu.cursor.lev, 0);
    EXPECT_EQ(console.beeps(), 2);
    // Cleared because the second part runs on the same menu and console, and its check looks at
    // each recorded call.
    edit_calls.clear();
    console.press(4).release(4);
    run_loop(menu);
    ASSERT_FALSE(edit_calls.empty());  // again on every pass while it is held
    for (const std::string& call : edit_calls) EXPECT_EQ(call, "external_editor");
}

TEST_F(MouseSelection, TheItemEditorsGestureDoesNotEndTheMenu) {
    edit_action = [](Menu& menu, const std::string&) { redraw_as_a_command_does(menu); };
    // The cursor is on the second child when the gesture starts. Its left clicks must not count as
    // a choice, and the Up after the editor moves the bar to child 1, on row 2.
    console.key(0x0c).key(0x0a).press(2).click(1).click(1).release(2);
    EXPECT_EQ(run_loop(menu), std::nullopt);
    EXPECT_EQ(menu.cursor.lev, 1);
    EXPECT_EQ(menu.cursor.i, 1);
    EXPECT_EQ(console.colour_at(21, 2), bar_attribute(7));
}

struct AfterCommandCase {
    const char* name;
    std::string keys;  // where the cursor is when the command runs
    int clicks;        // the gesture
    // What the command does to the loaded menu, run from inside the loop before the menu is drawn
    // again.
    std::function<void(Menu&)> change;
    int lev, i;
};

class AfterCommand : public MouseSelection, public testing::WithParamInterface<AfterCommandCase> {};

// A command reloads the menu and can leave the cursor off its list: it goes to the list's last
// item, or back to the parent level when the child list has none left.
TEST_P(AfterCommand, TheCursorIsPutBackOnItsList) {
    const AfterCommandCase& k = GetParam();
    // The change comes before the redraw, so that the screen shows the new counts when control
    // returns to the loop, which then has to correct the cursor and the bar.
    edit_action = [&](Menu& menu, const std::string&) {
        k.change(menu);
        redraw_as_a_command_does(menu);
    };
    console.keys(k.keys).press(2);
    for (int n = 0; n < k.clicks; ++n) console.click(1);
    console.release(2);
    EXPECT_EQ(run_loop(menu), std::nullopt);
    EXPECT_EQ(menu.cursor.lev, k.lev);
    EXPECT_EQ(menu.cursor.i, k.i);
    // Parent i is on row i from column 1; child i is one row lower, from column 21, because of the
    // heading.
    EXPECT_EQ(console.colour_at(k.lev == 0 ? 1 : 21, k.lev == 0 ? k.i : k.i + 1), bar_attribute(7));
}

// entry_count[0] is the number of parents and entry_count[n] that of the children of parent n. In
// the first case the cursor is on b3 when the count falls from 3 to 2, so it goes to b2. With no
// children left it returns to parent 2. A cursor set to 4 among three parents comes back to 3, and
// with one parent left it can only be on 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, AfterCommand,
    testing::Values(AfterCommandCase{"LastChildDeleted", "\x0a\x0c\x0b", 3,
                                     [](Menu& menu) { --menu.content.entry_count[2]; }, 2, 2},
                    AfterCommandCase{"OnlyChildDeleted", "\x0a\x0c\x0a\x0a", 3,
                                     [](Menu& menu) { menu.content.entry_count[2] = 0; }, 0, 2},
                    AfterCommandCase{
                        "ChildAddedUnderTheLastParent", "\x0b", 0,
                        [](Menu& menu) { menu.cursor.i = menu.content.entry_count[0] + 1; }, 0, 3},
                    AfterCommandCase{"LastParentsRemovedByTheEditor", "\x0b", 2,
                                     [](Menu& menu) { menu.content.entry_count[0] = 1; }, 0, 1}),
    [](const testing::TestParamInfo<AfterCommandCase>& info) { return info.param.name; });

struct MotionCase {
    std::int16_t x, y;
    // The step expected: 0 for none, 2 up, 3 down, 4 left, 5 right.
    int mf;
};

void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ")";
}

// Needs no console or loaded menu: the step is worked out from the options and the position alone.
class HomeBand : public testing::TestWithParam<MotionCase> {
  protected:
    Menu menu;
};

// Step values of 20: home (40, 40), the band 20 to 60 on both axes; down, up, right, left.
TEST_P(HomeBand, GivesTheStepOfAPointerPosition) {
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    EXPECT_EQ(pointer_motion(menu.options, GetParam().x, GetParam().y), GetParam().mf);
}

// The edges belong to the band: 20 and 60 give no step, 19 and 61 do. At (0, 100) both axes are
// outside and the result is 3, down, since the vertical axis is decided first. The coordinates are
// signed, so -1 counts as left of the band.
INSTANTIATE_TEST_SUITE_P(Positions, HomeBand,
                         testing::Values(MotionCase{40, 40, 0}, MotionCase{20, 60, 0},
                                         MotionCase{60, 20, 0}, MotionCase{40, 61, 3},
                                         MotionCase{40, 19, 2}, MotionCase{61, 40, 5},
                                         MotionCase{19, 40, 4}, MotionCase{0, 100, 3},
                                         MotionCase{100, 0, 2}, MotionCase{100, 40, 5},
                                         MotionCase{-1, 40, 4}));

}  // namespace
