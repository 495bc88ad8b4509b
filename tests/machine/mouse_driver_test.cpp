#include "machine/mouse_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/conio.h"
#include "machine/dos_machine.h"
#include "machine/input_queue.h"
#include "support/test_support.h"

namespace {

REGPACK call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0,
             std::uint16_t es = 0) {
    REGPACK r{};
    r.r_ax = ax;
    r.r_bx = bx;
    r.r_cx = cx;
    r.r_dx = dx;
    r.r_es = es;
    intr(0x33, &r);
    return r;
}

// Motion as a mouse tells it that gives how far it moved and not where the pointer is; a
// terminal's pointing has tests of its own.
void report(MouseReport::Kind kind, int column, int row, int button = 0) {
    console_mouse_report({kind, column, row, button, kind != MouseReport::Kind::motion});
}

struct Pointer {
    std::uint16_t buttons, x, y;
};
Pointer read_pointer() {
    REGPACK r = call(3);
    return {r.r_bx, r.r_cx, r.r_dx};
}

// The state once a polling pass has seen the one before: a new button change stands only after
// the reads of a pass.
Pointer read_after_a_pass() {
    for (int read = 0; read < kDwellPolls; ++read) call(3);
    return read_pointer();
}

// The driver on its own: a 25-row screen, and its waits for input counted instead of waited.
class MouseDriver : public testing::Test {
  protected:
    void SetUp() override {
        install_mouse_driver({[] { return 25; }, [this] { ++waits; }});
    }
    void TearDown() override { remove_mouse_driver(); }
    int waits = 0;
};

TEST_F(MouseDriver, ResetAnswersInstalledWithThreeButtonsAndCentresThePointer) {
    REGPACK r = call(0);
    EXPECT_EQ(r.r_ax, 0xFFFF);
    EXPECT_EQ(r.r_bx, 3);
    Pointer p = read_pointer();
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(p.buttons, 0);
}

TEST_F(MouseDriver, MotionMovesTheSetPointerEightUnitsPerCell) {
    report(MouseReport::Kind::motion, 30, 10);  // only tells where the physical pointer is
    call(4, 0, 40, 40);
    EXPECT_EQ(read_pointer().x, 40);
    report(MouseReport::Kind::motion, 32, 13);
    Pointer p = read_pointer();
    EXPECT_EQ(p.x, 56);
    EXPECT_EQ(p.y, 64);
    call(4, 0, 40, 40);  // home again: the physical pointer stays where it is
    report(MouseReport::Kind::motion, 31, 13);
    p = read_pointer();
    EXPECT_EQ(p.x, 32);
    EXPECT_EQ(p.y, 40);
}

TEST_F(MouseDriver, ButtonsFollowPressAndReleaseSeveralAtOnce) {
    report(MouseReport::Kind::press, 1, 1, 1);
    report(MouseReport::Kind::press, 1, 1, 4);
    EXPECT_EQ(read_pointer().buttons, 5);
    report(MouseReport::Kind::press, 1, 1, 2);
    report(MouseReport::Kind::release, 1, 1, 1);
    EXPECT_EQ(read_after_a_pass().buttons, 6);
    report(MouseReport::Kind::release, 1, 1, 6);
    EXPECT_EQ(read_after_a_pass().buttons, 0);
}

// Reports that came in together (a fast click, a double click during a delay) are taken in
// one change of a button per read, so a polling loop sees every state the terminal reported.
TEST_F(MouseDriver, EveryReportedStateIsSeenByARead) {
    report(MouseReport::Kind::press, 1, 1, 1);
    report(MouseReport::Kind::release, 1, 1, 1);
    report(MouseReport::Kind::press, 1, 1, 1);
    report(MouseReport::Kind::release, 1, 1, 1);
    std::vector<std::uint16_t> seen{read_pointer().buttons};
    for (int read = 0; read < 100; ++read) {
        const std::uint16_t buttons = read_pointer().buttons;
        if (buttons != seen.back()) seen.push_back(buttons);
        // A state stands for at least the reads of a polling pass.
        if (read < 4) {
            EXPECT_EQ(buttons, 1);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{1, 0, 1, 0}));
    call(4, 0, 40, 40);
    report(MouseReport::Kind::wheel_down, 1, 1);
    report(MouseReport::Kind::wheel_down, 1, 1);
    EXPECT_GT(read_pointer().y, 60);
    call(4, 0, 40, 40);
    std::uint16_t y = 40;
    for (int read = 0; read < 20 && y == 40; ++read) y = read_pointer().y;
    EXPECT_GT(y, 60);  // the second notch is a step of its own
}

// Once the terminal reports the pointer wherever it goes (a motion with no button held), the
// driver's own function tells its cell whenever it has moved to another, and motion moves the
// virtual pointer no more. Drags alone, or a mouse that tells no cell, say nothing of it.
TEST_F(MouseDriver, TheTerminalsPointerCellIsToldOnceItMoves) {
    const auto pointer_cell = [] {
        read_pointer();  // the reads of function 3 take the reports in
        return call(kPointerCellFunction);
    };
    console_mouse_report({MouseReport::Kind::motion, 5, 5, 1});  // a drag
    console_mouse_report({MouseReport::Kind::motion, 9, 9, 0, false});
    EXPECT_EQ(pointer_cell().r_bx, 0);
    call(4, 0, 40, 40);
    console_mouse_report({MouseReport::Kind::motion, 30, 10});
    REGPACK r = pointer_cell();
    EXPECT_EQ(r.r_bx, 1);
    EXPECT_EQ(r.r_cx, 29 * 8);
    EXPECT_EQ(r.r_dx, 9 * 8);
    EXPECT_EQ(pointer_cell().r_bx, 0);  // told once
    console_mouse_report({MouseReport::Kind::motion, 30, 10});
    EXPECT_EQ(pointer_cell().r_bx, 0);  // the same cell
    console_mouse_report({MouseReport::Kind::motion, 70, 24});
    EXPECT_EQ(pointer_cell().r_dx, 23 * 8);
    console_mouse_report({MouseReport::Kind::motion, 1 << 30, 1 << 30});
    EXPECT_EQ(pointer_cell().r_dx, 0x7FFF);  // at the edge of 16 bits
    const Pointer p = read_pointer();
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 40);
}

// Motion reported before the program puts the pointer home is overtaken by that, as with a
// driver that moved the pointer and was then told where it is.
TEST_F(MouseDriver, MotionNotYetReadIsOvertakenBySettingThePointer) {
    report(MouseReport::Kind::motion, 10, 10);
    read_pointer();
    report(MouseReport::Kind::motion, 20, 10);
    call(4, 0, 40, 40);
    EXPECT_EQ(read_pointer().x, 40);
    report(MouseReport::Kind::motion, 21, 10);
    EXPECT_EQ(read_pointer().x, 48);
}

// The place of a press is the terminal's cell, 8 units a cell from 0: where the user pointed,
// wherever the program has put the virtual pointer. Presses still waiting for a read are not
// counted yet: they belong to the reads to come.
TEST_F(MouseDriver, PressesAreCountedPerButtonWithTheCellOfTheLast) {
    report(MouseReport::Kind::motion, 10, 5);
    call(4, 0, 100, 60);
    report(MouseReport::Kind::press, 10, 5, 2);
    report(MouseReport::Kind::release, 10, 5, 2);
    report(MouseReport::Kind::press, 11, 5, 2);
    REGPACK r = call(5, 1);
    EXPECT_EQ(r.r_bx, 0);
    EXPECT_EQ(r.r_ax, 0);
    for (int change = 0; change < 3; ++change) read_after_a_pass();
    r = call(5, 1);
    EXPECT_EQ(r.r_ax, 2);  // the right button is down
    EXPECT_EQ(r.r_bx, 2);
    EXPECT_EQ(r.r_cx, 80);
    EXPECT_EQ(r.r_dx, 32);
    EXPECT_EQ(read_pointer().x, 108);  // the virtual pointer moved by the column
    EXPECT_EQ(call(5, 1).r_bx, 0);     // counted since the last ask
    EXPECT_EQ(call(5, 0).r_bx, 0);
    report(MouseReport::Kind::press, 1 << 30, 1 << 30, 1);
    read_after_a_pass();
    r = call(5, 0);
    EXPECT_EQ(r.r_cx, 0x7FFF);  // a cell past what 16 bits hold stays at their edge
    EXPECT_EQ(r.r_dx, 0x7FFF);
}

// Whatever the step value, one notch leaves the home band (from step to 3 * step) at once.
TEST_F(MouseDriver, AWheelNotchLeavesTheHomeBandForAnyStepValue) {
    for (int step : {1, 2, 7, 20, 33}) {
        SCOPED_TRACE(step);
        const auto home = static_cast<std::uint16_t>(2 * step);
        call(4, 0, home, home);
        report(MouseReport::Kind::wheel_up, 5, 5);
        EXPECT_LT(read_after_a_pass().y, step);
        call(4, 0, home, home);
        report(MouseReport::Kind::wheel_down, 5, 5);
        EXPECT_GT(read_after_a_pass().y, 3 * step);
        EXPECT_EQ(read_pointer().x, home);
    }
}

TEST_F(MouseDriver, ThePointerStaysInsideItsRange) {
    call(7, 0, 600, 8);  // swapped ends are taken in order
    call(8, 0, 16, 80);
    call(4, 0, 0, 0);
    Pointer p = read_pointer();
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 16);
    report(MouseReport::Kind::motion, 40, 12);
    report(MouseReport::Kind::motion, 1, 25);
    p = read_pointer();
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 80);
    call(0);  // a reset gives the whole screen back
    call(4, 0, 639, 199);
    p = read_pointer();
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 199);
}

// However far the reported cell, the pointer stops at the edge it moves towards.
TEST_F(MouseDriver, AFarMoveStopsAtTheEdge) {
    struct Jump {
        int from_column, from_row, to_column, to_row;
        std::uint16_t x, y;
    } jumps[] = {{4761, 1, 1, 1, 0, 100},
                 {1, 1, 5000, 1, 639, 100},
                 {1, 1, 1, 5000, 320, 199},
                 {1, 9000, 1, 1, 320, 0},
                 {1, 1, 1, 1 << 30, 320, 199}};
    for (const Jump& j : jumps) {
        SetUp();  // a fresh driver: the first report only places the pointer
        report(MouseReport::Kind::motion, j.from_column, j.from_row);
        report(MouseReport::Kind::motion, j.to_column, j.to_row);
        Pointer p = read_pointer();
        EXPECT_EQ(p.x, j.x) << j.to_column;
        EXPECT_EQ(p.y, j.y) << j.to_row;
    }
}

// A loop that waits for a button's release reads only function 3; a key typed meanwhile must
// not keep the release from coming in.
TEST(MouseDriverOnConsole, ReadsTakeInputInWhileAKeyIsWaiting) {
    HeadlessConsole console;
    console.with_mouse();
    console.press(1).key('x').release(1);
    bool pressed = false, released = false;
    for (int k = 0; k < 1000 && !released; ++k) {
        const bool down = read_pointer().buttons != 0;
        pressed = pressed || down;
        released = pressed && !down;
    }
    EXPECT_TRUE(released);
    EXPECT_EQ(getch(), 'x');
}

TEST_F(MouseDriver, SavedStateComesBackThroughTheProgramsBuffer) {
    const FarAddress buffer{0x2000, 0x1000};
    REGPACK need = call(0x42);
    EXPECT_NE(need.r_ax, 0xFFFF);
    ASSERT_GT(need.r_bx, 0);
    ASSERT_LE(need.r_bx, 345);
    call(7, 0, 0, 300);
    call(4, 0, 200, 48);
    call(0x50, 345, 0, buffer.offset, buffer.segment);
    call(0);
    EXPECT_EQ(read_pointer().x, 320);
    call(0x52, 345, 0, buffer.offset, buffer.segment);
    call(4, 0, 400, 48);  // the restored range holds again
    EXPECT_EQ(read_pointer().x, 300);
}

TEST_F(MouseDriver, ABufferTooSmallForTheStateIsLeftAlone) {
    const FarAddress buffer{0x2000, 0x1000};
    pokeb(buffer, 0xAA);
    call(0x50, 1, 0, buffer.offset, buffer.segment);
    EXPECT_EQ(peekb(buffer), 0xAA);
    EXPECT_EQ(peekb(buffer + 1), 0);
}

// An idle polling loop must not spin: repeated reads with nothing new wait for input, while the
// reads of one poll pass after a fresh report are answered at once.
TEST_F(MouseDriver, IdleReadsWaitForInputButAFreshReportIsAnsweredAtOnce) {
    for (int k = 0; k < 50; ++k) read_pointer();
    EXPECT_EQ(waits, 10);  // once every five reads with nothing new
    report(MouseReport::Kind::press, 1, 1, 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(read_pointer().buttons, 1);
    EXPECT_EQ(waits, 10);
}

TEST(MouseDriverRange, ASmallTerminalStillHasTheRowsOfADosScreen) {
    HeadlessConsole console(6);
    console.with_mouse();
    call(4, 0, 40, 61);
    EXPECT_EQ(read_pointer().y, 61);
    call(4, 0, 40, 500);
    EXPECT_EQ(read_pointer().y, 199);
}

TEST(MouseDriverRemoved, TheVectorAnswersNothingAndReportsAreIgnored) {
    HeadlessConsole console;
    console.with_mouse();
    remove_mouse_driver();
    report(MouseReport::Kind::press, 3, 3, 1);
    REGPACK r = call(3, 7, 11, 13);
    EXPECT_EQ(r.r_ax, 3);
    EXPECT_EQ(r.r_bx, 7);
    EXPECT_EQ(r.r_cx, 11);
    EXPECT_EQ(r.r_dx, 13);
}

}  // namespace
