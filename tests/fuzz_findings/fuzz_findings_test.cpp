// What the fuzzers found, each kept as a case that shows it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "input/mymouse.h"
#include "lineedit/field_editor.h"
#include "output/exc.h"
#include "output/out_s.h"
#include "screen/do_loop.h"
#include "support/child_process.h"
#include "support/scratch_menu.h"
#include "terminal/key_decoder.h"
#include "testing/headless.h"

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
TEST(FuzzFindings, AFarMouseMoveEndsAtTheEdgeItMovesTowards) {
    const Jump jumps[] = {
        // Drags: a motion with no button held is where the pointer is, and moves nothing.
        {"far_left", "\x1b[<32;4761;1M\x1b[<32;1;1M", 0, 0},
        {"far_right", "\x1b[<32;1;1M\x1b[<32;5000;1M", 639, 0},
        {"far_down", "\x1b[<32;1;1M\x1b[<32;1;5000M", 0, 199},
        {"far_up", "\x1b[<32;1;9000M\x1b[<32;1;1M", 0, 0},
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
        for (const MouseReport& report : input.mouse) console_mouse_report(report);
        EXPECT_EQ(static_cast<int>(get_MouseX()), jump.x) << jump.name;
        EXPECT_EQ(static_cast<int>(get_MouseY()), jump.y) << jump.name;
    }
}

struct HeldButtonCase {
    const char* name;
    std::function<void()> run;  // waits for a left click and returns
};

// A key typed while a mouse button is held: the loop that waits for the release must still
// take in new input, or the release never comes in and the loop spins for ever (on a
// terminal: a hang at full load). Each case runs in a child that is killed after a few seconds.
class HeldButton : public ScratchMenuTest {};

TEST_F(HeldButton, AKeyTypedMeanwhileDoesNotHideTheRelease) {
    const HeldButtonCase cases[] = {
        {"selection loop", [this] { do_loop(menu); }},
        {"substitution dialog",
         [this] {
             std::strcpy(menu.content.set_words[0][0], "\\x");
             std::strcpy(menu.content.set_words[0][1], "one");
             menu.content.set_choices[0] = 1;
             menu.content.set_count = 1;
             exc(menu.content, menu.options, 0);
         }},
        {"field editor",
         [this] {
             char line[512] = "a b\n";
             field_editor(menu.options, menu.content.data_file, line, sizeof line);
         }},
    };
    for (const HeldButtonCase& c : cases) {
        load("#title\r\nA echo a\r\nB echo b\r\n");
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
        const int status = run_in_child(
            [&] {
                console.with_mouse();
                init_Mouse();
                console.move_to(10, 10).press(1).keys("x").release(1).click(1).keys("\r");
                try {
                    c.run();
                } catch (const ScriptRanDry&) {
                    return 3;
                }
                return 0;
            },
            5000);
        EXPECT_EQ(status, 0) << c.name << (status == -1 ? ": still waiting after 5 s" : "");
    }
}

}  // namespace
