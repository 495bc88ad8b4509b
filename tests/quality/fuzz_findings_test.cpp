// What the fuzzers found, each kept as a case that shows it.
#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/key_decoder.h"
#include "input/mymouse.h"

namespace {

struct Jump {
    const char* name;
    const char* reports;  // two SGR motion reports: the pointer's cell, then a far cell
    int x;                // where the pointer must end, in driver units
    int y;
};

// A report of a cell thousands of columns away (a malformed report, or a very wide terminal)
// moves the pointer more than 16 bits can hold. It must end at the edge it moved towards, not
// wrap round to the other side.
// DISABLED_: the driver still adds the move in 16 bits before it keeps the pointer in range
// (follow_pointer in src/console/mouse_driver.cpp); enable once it clamps first.
TEST(DISABLED_FuzzFindings, AFarMouseMoveEndsAtTheEdgeItMovesTowards) {
    const Jump jumps[] = {
        {"far_left", "\x1b[<35;4761;1M\x1b[<35;1;1M", 0, 0},
        {"far_right", "\x1b[<35;1;1M\x1b[<35;5000;1M", 639, 0},
        {"far_down", "\x1b[<35;1;1M\x1b[<35;1;5000M", 0, 199},
        {"far_up", "\x1b[<35;1;9000M\x1b[<35;1;1M", 0, 0},
    };
    for (const Jump& jump : jumps) {
        HeadlessConsole console;
        console.with_mouse();
        init_Mouse();
        set_MouseCursor(0, 0);
        InputDecoder decoder;
        TerminalInput input;
        decoder.decode(jump.reports, true, input);
        ASSERT_EQ(input.mouse.size(), 2u) << jump.name;
        for (const MouseReport& report : input.mouse) mouse_driver_report(report);
        EXPECT_EQ(static_cast<int>(get_MouseX()), jump.x) << jump.name;
        EXPECT_EQ(static_cast<int>(get_MouseY()), jump.y) << jump.name;
    }
}

}  // namespace
