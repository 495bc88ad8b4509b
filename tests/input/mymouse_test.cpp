/*
 * Checks the mouse wrapper against a scripted headless console, with and without a driver. A test
 * attaches a mouse with with_mouse(), starts the wrapper through do_Mouse() or init_Mouse(),
 * queues moves and clicks on the console, and lets settle() read them in before it asks for
 * buttons, presses or positions. The wrapper's state is shared by the whole process and reached
 * through mouse_state(), so the fixture resets it before each test. Without with_mouse() the start
 * finds no driver and mouse_present stays FALSE.
 */
#include "input/mymouse.h"

#include <gtest/gtest.h>

#include "console/conio.h"
#include "input/mymouse_uncalled.h"
#include "support/test_support.h"

namespace {

// Takes every scripted mouse report in, as a polling loop would: by reading the driver, which
// takes in one change of each button per read. Bounded, so that a script the reads cannot use
// up fails the test instead of hanging it.
void settle(HeadlessConsole& console) {
    for (int read = 0; read < 1000 && !console.script_done(); ++read) get_MouseX();
    ASSERT_TRUE(console.script_done());
    // An empty script is not enough: a read takes in one change of each button, so changes already
    // handed over can still be waiting. These extra reads drain them.
    for (int read = 0; read < 8; ++read) get_MouseX();
}

class MouseWrapper : public testing::Test {
  protected:
    void SetUp() override { mymouse_state_reset(); }
    HeadlessConsole console;
};

TEST_F(MouseWrapper, WithoutADriverNoButtonIsDownAndThePointerStaysWhereItWasPut) {
    do_Mouse();
    EXPECT_EQ(mouse_state().mouse_present, FALSE);
    EXPECT_EQ(get_MouseX(), 0u);
    EXPECT_EQ(get_MouseY(), 0u);
    set_MouseCursor(40, 40);
    for (char mask : {1, 2, 3, 4}) EXPECT_EQ(get_Button(mask), button_Up) << int{mask};
    EXPECT_EQ(button_Pressed(), FALSE);
    EXPECT_EQ(get_MouseX(), 40u);
    EXPECT_EQ(get_MouseY(), 40u);
    unsigned size = 0;
    EXPECT_NE(Get_StorageRequire(&size), 0xFFFFu);  // no "mouse ??" note without a mouse
    EXPECT_EQ(Save_Mousestate(buffer_size), 1u);
    EXPECT_EQ(Restor_Mousestate(buffer_size), 1u);
}

TEST_F(MouseWrapper, AStateResetForgetsEverythingAsAtLoad) {
    console.with_mouse();
    do_Mouse();
    show_MouseCursor();
    // Gives Last_Mask a value other than zero (0x1F), as the neighbouring lines do for other
    // fields, so that the zeros checked after the reset come from the reset.
    set_EventHandler(0x1F, FarAddress{0x10, 0x2000});
    mouse_state().event_happened = TRUE;
    mouse_state().Hide_Box = box{1, 2, 3, 4};
    ASSERT_EQ(mouse_state().mouse_present, TRUE);
    mymouse_state_reset();
    const MouseState& m = mouse_state();
    EXPECT_EQ(m.mouse_present, FALSE);
    EXPECT_EQ(m.mouse_CursorLevel, 0);
    EXPECT_EQ(m.X_Motions, 0);
    EXPECT_EQ(m.Y_Motions, 0);
    EXPECT_EQ(m.Last_Mask, 0);
    EXPECT_EQ(m.event_happened, FALSE);
    EXPECT_EQ(m.Hide_Box.right, 0);
    EXPECT_EQ(m.data, 0);
    EXPECT_EQ(m.reg.r_ax, 0);
    EXPECT_EQ(m.reg.r_bx, 0);
    EXPECT_EQ(m.reg.r_es, 0);
}

TEST_F(MouseWrapper, ResetSetsTheStateFields) {
    console.with_mouse();
    // Values a reset must replace: 5 has to become 0, and the zeroed motions have to become 8 and
    // 16.
    mouse_state().mouse_CursorLevel = 5;
    mouse_state().X_Motions = mouse_state().Y_Motions = 0;
    mouse_state().event_happened = TRUE;
    do_Mouse();
    EXPECT_EQ(mouse_state().mouse_present, TRUE);
    EXPECT_EQ(mouse_state().mouse_CursorLevel, 0);
    EXPECT_EQ(mouse_state().X_Motions, 8);
    EXPECT_EQ(mouse_state().Y_Motions, 16);
    EXPECT_EQ(mouse_state().event_happened, FALSE);
    // Function 1 of the mouse driver shows the cursor. Called directly it bypasses the wrapper's
    // count: the level is still 0 afterwards, so the hide that follows gives -1 and the show gives
    // 0.
    mouse_state().reg.r_ax = 1;
    call_Mouse();
    hide_MouseCursor();
    EXPECT_EQ(mouse_state().mouse_CursorLevel, -1);
    show_MouseCursor();
    EXPECT_EQ(mouse_state().mouse_CursorLevel, 0);
}

// Mask 3 is "left or right": up only when both are up.
TEST_F(MouseWrapper, GetButtonAnswersTheMomentaryStateByMask) {
    console.with_mouse();
    init_Mouse();
    struct Case {
        int held;
        char mask;
        button_State expected;
    } cases[] = {
        {2, 3, button_Down}, {1, 3, button_Down}, {3, 3, button_Down}, {0, 3, button_Up},
        {2, 1, button_Up},   {2, 2, button_Down}, {4, 4, button_Down}, {3, 4, button_Up},
    };
    int held = 0;
    for (const Case& k : cases) {
        // Each case starts from the buttons the last one left down, so those go up first. From
        // held 2 to held 1 the script is release(2), press(1); without the release both would be
        // down.
        if (held != 0) console.release(held);
        if (k.held != 0) console.press(k.held);
        held = k.held;
        settle(console);
        EXPECT_EQ(get_Button(k.mask), k.expected) << "held " << k.held << " mask " << int{k.mask};
        EXPECT_EQ(button_Pressed(), k.held != 0 ? TRUE : FALSE);
    }
}

TEST_F(MouseWrapper, MouseBoxTakesItsCornersInEitherOrder) {
    console.with_mouse();
    init_Mouse();
    // The x corners come reversed, so the range is still 8 to 600. A pointer put at x 0 ends at 8,
    // one at 700 ends at 600, and y 300 ends at 199.
    mouse_Box(600, 0, 8, 199);
    set_MouseCursor(0, 300);
    EXPECT_EQ(get_MouseX(), 8u);
    EXPECT_EQ(get_MouseY(), 199u);
    set_MouseCursor(700, 0);
    EXPECT_EQ(get_MouseX(), 600u);
    unsigned a = 1, b = 2;
    swap(&a, &b);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 1u);
}

TEST_F(MouseWrapper, PressHistoryAndResets) {
    console.with_mouse();
    console.reports_cells = true;
    init_Mouse();
    console.move_to(10, 10).click(1).click(1);
    settle(console);
    // Moves the pointer off the pressed cell, so that the 72s below can only come from the
    // recorded press: cell 10 counted from 1, at 8 units a cell, is (10 - 1) * 8 = 72.
    set_MouseCursor(0, 0);
    EXPECT_EQ(button_Presses(0), 2u);
    EXPECT_EQ(button_Presses(0), 0u);  // counted since the last ask
    // The cell pressed, (10, 10), not the virtual pointer, which is at the centre after a reset.
    EXPECT_EQ(lastX_Press(0), 72u);
    EXPECT_EQ(lastY_Press(0), 72u);
    EXPECT_EQ(Software_Reset(nullptr), 0xFFFFu);
    unsigned buttons = 0;
    Software_Reset(&buttons);
    EXPECT_EQ(buttons, 3u);
    set_EventHandler(0x1F, FarAddress{0x10, 0x2000});
    EXPECT_EQ(mouse_state().Last_Mask, 0x1F);
    software_TextCursol(0xFFFF, 0x7700);
}

TEST_F(MouseWrapper, TheDriverStateSavedAtStartUpIsRestoredAtTheEnd) {
    console.with_mouse();
    init_Mouse();
    // The narrow range is the mark that shows which state is in force: 500 is cut to 100 under it,
    // but stands after init_Mouse() has widened the range again.
    mouse_Box(0, 0, 100, 100);
    unsigned size = 0;
    EXPECT_NE(Get_StorageRequire(&size), 0xFFFFu);
    EXPECT_LE(size, kMouseStateBufferSize);
    EXPECT_EQ(Save_Mousestate(buffer_size), 1u);
    init_Mouse();
    set_MouseCursor(500, 150);
    EXPECT_EQ(get_MouseX(), 500u);
    EXPECT_EQ(Restor_Mousestate(buffer_size), 1u);
    set_MouseCursor(500, 150);
    EXPECT_EQ(get_MouseX(), 100u);
    EXPECT_EQ(get_MouseY(), 100u);
}

}  // namespace
