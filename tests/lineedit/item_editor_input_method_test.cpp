// Item editing leaves the input method off whatever the field editor's toggles left.
#include <gtest/gtest.h>

#include <cstring>

#include "edit/edit_commands.h"
#include "input/mymouse.h"
#include "input_method/fep.h"
#include "input_method/fep_state.h"
#include "machine/boot.h"
#include "machine/dos_machine.h"
#include "menu/read_data.h"
#include "simulated_input_method.h"
#include "support/test_support.h"

namespace {

// No key or click here switches the input method off again, so the final 0 has to come from
// item_editor itself.
TEST(ItemEditorInputMethod, IsSwitchedOffWhenTheFieldEditorEnds) {
    HeadlessConsole console;
    ScratchDir dir;
    Menu menu;
    mymouse_state_reset();
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    dos_machine_reset();
    fep_state_reset();
    SimulatedInputMethod& input_method = start_simulated_input_method();
    console.with_mouse();
    init_Mouse();
    std::strcpy(menu.content.data_file, dir.path("menu.dat").c_str());
    write_file(menu.content.data_file, "A a\r\n");
    read_data(menu.content, menu.options, menu.content.data_file);
    menu.cursor.lev = 0;
    menu.cursor.i = 1;
    // The middle click switches the input method on, and the pause lets its double-click window
    // run out before Enter ends the field editor.
    console.move_to(10, 10).pause(200).click(4).pause(200).keys("\r").keys("n");
    item_editor(menu);
    // The record was cleared at start-up, so it holds just the 2 of the click and the 0 sent
    // afterwards.
    EXPECT_EQ(input_method.modes_set, (std::vector<int>{2, 0}));
    EXPECT_EQ(input_method.mode, 0);
    EXPECT_EQ(console.cursor_type(), 0);
}

}  // namespace
