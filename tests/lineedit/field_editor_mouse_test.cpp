// The field line editor's mouse gestures: clicks and double clicks in the 120 ms window,
// chords of both buttons, and pointer motion around the home position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "input/mymouse.h"
#include "input_method/fep.h"
#include "input_method/fep_state.h"
#include "lineedit/field_editor.h"
#include "machine/boot.h"
#include "machine/dos_machine.h"
#include "simulated_input_method.h"
#include "support/test_support.h"

namespace {

using namespace std::string_literals;

constexpr unsigned kAfterWindow = 200;  // past the double-click window

struct MouseEdit : ::testing::Test {
    Menu menu;
    HeadlessConsole console;

    void SetUp() override {
        dos_machine_reset();
        fep_state_reset();
        mymouse_state_reset();
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
        std::strcpy(menu.content.data_file, "/nonexistent/menu.dat");
        console.with_mouse();
        init_Mouse();
        // The first report only tells the driver where the physical pointer is.
        console.move_to(10, 10).pause(kAfterWindow);
    }

    std::string edit(const std::string& line) {
        char buffer[kLineSize] = {};
        line.copy(buffer, sizeof buffer - 1);
        field_editor(menu.options, menu.content.data_file, buffer, sizeof buffer);
        return buffer;
    }

    void hold_right_and_click_left(int clicks) {
        console.press(2);
        for (int k = 0; k < clicks; ++k) console.click(1);
        console.release(2).pause(kAfterWindow);
    }
    // The button is down again when the window after the first release ends.
    void double_click(int button) {
        console.click(button).press(button).pause(kAfterWindow).release(button);
    }
};

TEST_F(MouseEdit, ALeftClickEndsEditing) {
    console.keys("X").click(1).pause(kAfterWindow).keys("never read");
    EXPECT_EQ(edit("abc\n"), "Xabc\n");
}

TEST_F(MouseEdit, ARightClickSwitchesToOverwrite) {
    console.click(2).pause(kAfterWindow).keys("X");
    console.keys("\r");
    EXPECT_EQ(edit("abc\n"), "Xbc\n");
    EXPECT_EQ(console.cursor_type(), 1);
}

// The second press comes during the double-click window's delay(): the driver must hold it.
TEST_F(MouseEdit, DoubleClicksOfEitherButtonDelete) {
    double_click(1);
    double_click(2);
    console.keys("\r");
    EXPECT_EQ(edit("表abc\n"_sj), "bc\n");
}

// A terminal reports the pointer's move to the next cell between the two clicks: still one
// double click.
TEST_F(MouseEdit, ADoubleClickWithAMoveBetweenItsClicksDeletes) {
    console.click(1).move_to(11, 10).press(1).pause(kAfterWindow).release(1);
    console.keys("\r");
    EXPECT_EQ(edit("abc\n"), "bc\n");
}

TEST_F(MouseEdit, ASecondPressAfterTheWindowIsAClickOfItsOwn) {
    // Right, right: overwrite and back to insert.
    console.click(2).pause(kAfterWindow).click(2).pause(kAfterWindow).keys("X\r");
    EXPECT_EQ(edit("abc\n"), "Xabc\n");
}

TEST_F(MouseEdit, ChordsOfTheRightButtonAddCopyAndClearFields) {
    struct ChordCase {
        const char* what;
        int clicks;
        std::string keys;
        std::string result;
    };
    const ChordCase cases[] = {
        {"one click adds a blank field", 1, "\0\x50\0\x52Y\r"s, "abc Y de\n"},
        {"two clicks copy the field, the lower copy current", 2, "Y\r", "abc Yabc de\n"},
        {"three clicks clear the field", 3, "\0\x52Y\r"s, "Y de\n"},
        {"four clicks do nothing", 4, "Y\r", "Yabc de\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        hold_right_and_click_left(c.clicks);
        console.keys(c.keys);
        EXPECT_EQ(edit("abc de\n"), c.result) << c.what;
    }
}

TEST_F(MouseEdit, PointerMotionMovesTheCursorAndTheField) {
    // Home is (40, 40) in driver units, 8 a cell: three cells is beyond the step of 20.
    console.move_to(13, 10).pause(kAfterWindow).keys("X");    // right
    console.move_to(13, 13).pause(kAfterWindow).keys("Y");    // down: field 1, position 1
    console.move_to(13, 10).pause(kAfterWindow).keys("Z");    // up: field 0, position 1
    console.move_to(10, 10).pause(kAfterWindow).keys("W\r");  // left
    EXPECT_EQ(edit("ab cd\n"), "WZaXb Ycd\n");
}

// Where the terminal tells the pointer's cell, the pointer on a field's row (its name or its
// text, from row 5) makes that field current; anywhere else nothing moves.
TEST_F(MouseEdit, ThePointerOnAFieldMakesItCurrent) {
    struct Case {
        const char* what;
        int column, row;
        const char* result;
    };
    const Case cases[] = {
        {"the text of field 2", 20, 7, "ab cd Xef\n"},
        {"the name of field 1", 3, 6, "ab Xcd ef\n"},
        {"past the text of field 1", 40, 6, "Xab cd ef\n"},
        {"below the fields", 20, 8, "Xab cd ef\n"},
        {"the banner above them", 20, 2, "Xab cd ef\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        console.reports_cells = true;
        console.move_to(c.column, c.row).pause(kAfterWindow).keys("X\r");
        EXPECT_EQ(edit("ab cd ef\n"), c.result) << c.what;
    }
}

TEST_F(MouseEdit, AMoveWithinTheStepIsNoMotion) {
    console.move_to(12, 12).pause(kAfterWindow).keys("X\r");
    EXPECT_EQ(edit("ab\n"), "Xab\n");
}

TEST_F(MouseEdit, TheInputMethodTogglesKeepPolling) {
    SimulatedInputMethod& input_method = start_simulated_input_method();
    // Hold left and click right, then middle clicks: none ends the wait or moves the cursor.
    console.press(1).click(2).release(1).pause(kAfterWindow);
    console.click(4).pause(kAfterWindow).click(4).pause(kAfterWindow).keys("X\r");
    EXPECT_EQ(edit("ab\n"), "Xab\n");
    EXPECT_EQ(input_method.modes_set, (std::vector<int>{2, 0, 2}));
}

TEST_F(MouseEdit, TheFirstToggleOfACallSwitchesOnWhateverTheModeIs) {
    SimulatedInputMethod& input_method = start_simulated_input_method();
    console.click(4).pause(kAfterWindow).keys("\r");
    edit("ab\n");
    // On already: the first toggle switches on (nothing to send), the second off.
    console.click(4).pause(kAfterWindow).click(4).pause(kAfterWindow).keys("\r");
    edit("ab\n");
    EXPECT_EQ(input_method.modes_set, (std::vector<int>{2, 0}));
}

TEST(LineEditorWithoutMouse, TheKeyboardAloneWorks) {
    HeadlessConsole console;
    Menu menu;
    mymouse_state_reset();
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    init_Mouse();  // no driver answers: no button is ever down, the pointer stays home
    console.keys("X\r");
    char buffer[kLineSize] = "ab\n";
    field_editor(menu.options, menu.content.data_file, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Xab\n");
}

}  // namespace
