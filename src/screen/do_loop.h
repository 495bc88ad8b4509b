// The selection loop: keys of both keyboard families, typed numbers, mouse motion and gestures.
#pragma once

#include <cstdint>

#include "menu/model.h"

// The editing commands the loop starts (add, edit, delete, copy, external editor). They draw
// on the menu's screen themselves, so they are put in place from above: the program's own by
// install_edit_commands(), a test's by the test. Until then a gesture or key starts nothing.
struct EditCommands {
    using Command = void (*)(Menu& menu);
    Command add_item = nullptr;
    Command item_editor = nullptr;
    Command del_item = nullptr;
    Command copy_item = nullptr;
    Command external_editor = nullptr;
    Command external_editor_by_key =
        nullptr;  // F4: the external editor, the user's own without one
};
EditCommands& edit_commands();

// Runs the menu until a choice; returns the chosen entry, its list left in menu.cursor.lev. Esc
// ends the run without a choice.
int do_loop(Menu& menu);
// Leaves the child list for the parent level, the cursor on the parent that was open.
void uplevel(Menu& menu);
// Opens the child list of the parent under the cursor, if it has children.
void downlevel(Menu& menu);
// Two-digit number entry after the first digit key `c`; returns 0 to 99, or -1 when Esc
// cancelled it.
int input_no(int c);

// The event code of a pass (mf) a pointer position gives against the home band of the step values
// mouse_step_x, mouse_step_y: 3 down, 2 up, 5 right, 4 left, tested in this order; 0 inside the
// band.
int pointer_motion(const Options& options, std::int16_t dmx, std::int16_t dmy);
