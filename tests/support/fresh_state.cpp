// Every test starts from the state the program starts in, whatever the tests before it left:
// the machine, the mouse driver and its registers, the console and its input, the model.
#include <gtest/gtest.h>

#include "console/backend.h"
#include "input/fep.h"
#include "input/mymouse.h"
#include "machine/boot.h"
#include "machine/mouse_driver.h"
#include "menu/model.h"
#include "screen/do_loop.h"

namespace {

void reset_program_state() {
    remove_mouse_driver();
    dos_machine_reset();
    fep_unload();
    set_console_backend(nullptr);
    console_screen() = ScreenBuffer{};
    edit_commands() = EditCommands{};
    reg = REGPACK{};
    mouse_present = FALSE;
    mouse_CursorLevel = 0;
    eventX = eventY = event_Buttons = 0;
    event_happened = FALSE;
    X_Motions = Y_Motions = 0;
    Last_Mask = 0;
}

class ResetBeforeEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { reset_program_state(); }
};

// Registered before main runs: no fixture has to remember it.
[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

}  // namespace
