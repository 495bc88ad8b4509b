/*
 * Calls the reset of each module that keeps state between runs, and assigns fresh values to the
 * screen and the edit commands through their accessors.
 */
#include "testing/program_state.h"

#include "console/backend.h"
#include "desktop/desktop_input_method.h"
#include "input/mymouse.h"
#include "input_method/fep_state.h"
#include "machine/boot.h"
#include "machine/mouse_driver.h"
#include "screen/do_loop.h"

void reset_program_state() {
    remove_mouse_driver();
    dos_machine_reset();
    host_input_method_reset();
    fep_state_reset();
    set_console_backend(nullptr);
    console_screen() = ScreenBuffer{};
    edit_commands() = EditCommands{};
    mymouse_state_reset();
}
