// The substitution choice dialog, driven by keys of both keyboards and by the mouse.
#include "output/exc.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "output/out_s.h"
#include "output/output_fixture.h"

namespace {

constexpr int kLeft = 1;

// Each test gets a fresh menu whose only set has three choices, scripts its input on a console,
// then calls exc, whose result is the 1-based number of the choice taken. exc is handed no
// console: tests that loop construct a local HeadlessConsole per case, and the dialog is expected
// to use that one although the fixture's still exists.
class DialogTest : public testing::Test {
  protected:
    DialogTest() {
        // The mouse cases depend on this 20: a row of motion counts 8 units, so two rows (16) stay
        // below a step and three (24) pass it.
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
        // This set gets index 0, the last argument of the exc calls.
        add_set(menu.content, "\\a", {"one", "two", "three"});
    }
    Menu menu;
    HeadlessConsole console;
};

// Esc leaves zel from the dialog as Ctrl-C does: no choice, the interrupt's status.
TEST_F(DialogTest, EscEndsTheRun) {
    // The Enter behind Esc is a safeguard: if Esc were ignored, exc would return 2 and the test
    // would fail instead of running out of input.
    console.scan(kScanDown).key(27).key(kKeyEnter);
    try {
        exc(menu.content, menu.options, 0);
        ADD_FAILURE() << "the dialog returned";
    } catch (const ProgramExit& exit) {
        // 130 is the shell's convention for a run ended by an interrupt, 128 plus signal number 2.
        EXPECT_EQ(exit.status, 130);
    }
    EXPECT_EQ(console.row_text(4), " ( 選ぶ <L> or RET   終了 Esc)"_sj);
}

TEST_F(DialogTest, KeysOfBothKeyboardsMoveAndEnterChooses) {
    struct Case {
        const char* name;
        std::function<void(HeadlessConsole&)> script;
        int chosen;
    };
    // Each case starts with choice 1 lit. Up twice goes 1, 3, 2; down three times goes 2, 3, 1.
    const Case cases[] = {
        {"enter at once", [](HeadlessConsole& c) { c.key(kKeyEnter); }, 1},
        {"IBM down", [](HeadlessConsole& c) { c.scan(kScanDown).key(kKeyEnter); }, 2},
        {"PC-98 down twice",
         [](HeadlessConsole& c) { c.key(kPc98Down).key(kPc98Down).key(kKeyEnter); }, 3},
        {"IBM up wraps to the last", [](HeadlessConsole& c) { c.scan(kScanUp).key(kKeyEnter); }, 3},
        {"PC-98 up twice", [](HeadlessConsole& c) { c.key(kPc98Up).key(kPc98Up).key(kKeyEnter); },
         2},
        {"down past the last wraps to the first",
         [](HeadlessConsole& c) {
             c.scan(kScanDown).scan(kScanDown).scan(kScanDown).key(kKeyEnter);
         },
         1},
        {"other keys do nothing",
         [](HeadlessConsole& c) { c.keys("x ").scan(kScanLeft).key(kKeyEnter); }, 1},
    };
    for (const Case& c : cases) {
        HeadlessConsole keys;
        c.script(keys);
        EXPECT_EQ(exc(menu.content, menu.options, 0), c.chosen) << c.name;
        // Choice n is painted on row n + 5, so choice 3 must be lit on row 8.
        EXPECT_EQ(keys.colour_at(2, c.chosen + 5), bar_attribute(menu.options.highlight_colour))
            << c.name;
        EXPECT_EQ(keys.cursor_type(), 0) << c.name;
    }
}

TEST_F(DialogTest, TheMouseStepsWithVerticalMotionAndTheLeftButtonChooses) {
    struct Case {
        const char* name;
        std::function<void(HeadlessConsole&)> script;
        int chosen;
    };
    // The first report only places the pointer; three rows are 24 units, past the step of 20.
    const Case cases[] = {
        {"a click before any motion", [](HeadlessConsole& c) { c.move_to(10, 10).click(kLeft); },
         1},
        {"one step down",
         [](HeadlessConsole& c) { c.move_to(10, 10).move_to(10, 13).click(kLeft); }, 2},
        {"two steps down",
         [](HeadlessConsole& c) { c.move_to(10, 10).move_to(10, 13).move_to(10, 16).click(kLeft); },
         3},
        {"up from the first wraps to the last",
         [](HeadlessConsole& c) { c.move_to(10, 10).move_to(10, 7).click(kLeft); }, 3},
        {"two rows are no step",
         [](HeadlessConsole& c) { c.move_to(10, 10).move_to(10, 12).click(kLeft); }, 1},
        {"sideways motion is not read",
         [](HeadlessConsole& c) { c.move_to(10, 10).move_to(40, 10).move_to(2, 10).click(kLeft); },
         1},
        {"a button held from before", [](HeadlessConsole& c) { c.press(kLeft).release(kLeft); }, 1},
    };
    for (const Case& c : cases) {
        HeadlessConsole mouse;
        mouse.with_mouse();
        c.script(mouse);
        EXPECT_EQ(exc(menu.content, menu.options, 0), c.chosen) << c.name;
        // A click is a press and a release; if exc returned on the press alone, the release would
        // still be in the script here.
        EXPECT_TRUE(mouse.script_done()) << c.name << ": the release is waited for";
    }
}

// What Enter or a click would take is lit from the start, and only that.
TEST_F(DialogTest, TheFirstChoiceIsLitAsTheDialogOpens) {
    // With nothing scripted, exc throws when it asks for input, which leaves the screen as first
    // painted for the checks below.
    EXPECT_THROW(exc(menu.content, menu.options, 0), ScriptRanDry);
    EXPECT_EQ(console.row_text(6), " : one");
    EXPECT_EQ(console.colour_at(2, 6), bar_attribute(menu.options.highlight_colour));
    EXPECT_EQ(console.colour_at(2, 7), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(2, 8), menu.options.low_colour);
}

// Choices on rows 6 to 8, " : one" ... " : three": a click on one takes it; a click anywhere
// else takes the lit one, here the second after a step down.
TEST_F(DialogTest, AClickOnAChoiceTakesIt) {
    struct Case {
        int column, row, chosen;
    };
    // Columns count from 1, so " : one" covers 1 to 6 and " : three" 1 to 8. Column 7 on row 6 and
    // column 9 on row 8 are therefore just outside and yield the lit second choice, as do rows 5
    // and 9.
    const Case cases[] = {{1, 6, 1}, {6, 6, 1}, {7, 6, 2}, {1, 8, 3},  {8, 8, 3}, {9, 8, 2},
                          {3, 7, 2}, {1, 5, 2}, {1, 9, 2}, {40, 7, 2}, {1, 2, 2}};
    for (const Case& c : cases) {
        HeadlessConsole mouse;
        mouse.with_mouse();
        mouse.reports_cells = true;
        mouse.scan(kScanDown).move_to(c.column, c.row).click(kLeft);
        EXPECT_EQ(exc(menu.content, menu.options, 0), c.chosen) << c.column << ", " << c.row;
        EXPECT_TRUE(mouse.script_done());
    }
}

// Where the terminal tells the pointer's cell, the pointer on a choice lights it and Enter
// takes it; elsewhere the light stays.
TEST_F(DialogTest, ThePointerOnAChoiceLightsIt) {
    struct Case {
        std::vector<std::pair<int, int>> path;
        int chosen;
    };
    // In the second path the pointer climbs from row 8 to row 2, 48 units, yet choice 3 stays lit:
    // with cells reported, motion off the choices makes no steps.
    const Case cases[] = {{{{3, 8}}, 3}, {{{3, 8}, {40, 8}, {3, 2}}, 3}, {{{3, 7}, {1, 5}}, 2}};
    for (const Case& c : cases) {
        HeadlessConsole mouse;
        mouse.with_mouse();
        mouse.reports_cells = true;
        for (const auto& [column, row] : c.path) mouse.move_to(column, row);
        mouse.key(kKeyEnter);
        EXPECT_EQ(exc(menu.content, menu.options, 0), c.chosen);
        EXPECT_EQ(mouse.colour_at(2, c.chosen + 5), bar_attribute(menu.options.highlight_colour));
        // An unlit row is checked too: row 6, or row 7 if choice 1 is the lit one.
        EXPECT_EQ(mouse.colour_at(2, 6 + (c.chosen == 1)), menu.options.low_colour);
    }
}

TEST_F(DialogTest, ASetOfOneChoiceStaysOnIt) {
    // Starting from an empty menu discards the fixture's three choices, and its mouse steps with
    // them, so those are set again.
    menu = Menu{};
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    add_set(menu.content, "\\a", {"only"});
    // Down and up both wrap back onto the single choice.
    console.scan(kScanDown).key(kPc98Up).key(kKeyEnter);
    EXPECT_EQ(exc(menu.content, menu.options, 0), 1);
    EXPECT_EQ(console.row_text(6), " : only");
    EXPECT_EQ(console.colour_at(2, 6), bar_attribute(menu.options.highlight_colour));
    EXPECT_EQ(console.row_text(7), "");
}

TEST_F(DialogTest, TheChoosingPressDoesNotReachTheNextDialog) {
    console.with_mouse();
    // One script feeds both calls. The first must consume everything through the delayed release,
    // so that the second starts afresh at choice 1 and Down plus Enter gives 2.
    console.move_to(10, 10).press(kLeft).pause(200).release(kLeft).scan(kScanDown).key(kKeyEnter);
    EXPECT_EQ(exc(menu.content, menu.options, 0), 1);
    EXPECT_EQ(exc(menu.content, menu.options, 0), 2);
}

}  // namespace
