/*
 * Puts six recording commands into the table edit_commands() returns; each goes through run(),
 * which notes the name in the global edit_calls and then runs edit_action if set, or else the
 * default redraw.
 */
#include "screen/fake_edit_commands.h"

#include "menu/model.h"
#include "screen/do_loop.h"
#include "screen/menu_draw.h"
#include "support/test_support.h"

std::vector<std::string> edit_calls;
std::function<void(Menu&, const std::string&)> edit_action;

void redraw_as_a_command_does(const Menu& menu) {
    type_oya(menu);
    // type_oya clears the screen, so an open list has to be drawn again after it.
    if (menu.cursor.lev != 0) ko_print(menu, menu.cursor.lev);
}

namespace {

void run(Menu& menu, const std::string& command, bool redraws) {
    // Noted first, so edit_action already finds its own call.
    edit_calls.push_back(command);
    if (edit_action) {
        edit_action(menu, command);
    } else if (redraws) {
        redraw_as_a_command_does(menu);
    }
}

}  // namespace

void reset_edit_commands() {
    edit_commands() = {
        [](Menu& menu) { run(menu, "add_item", true); },
        [](Menu& menu) { run(menu, "item_editor", true); },
        [](Menu& menu) { run(menu, "del_item", true); },
        [](Menu& menu) { run(menu, "copy_item", true); },
        [](Menu& menu) { run(menu, "external_editor", false); },
        [](Menu& menu) { run(menu, "external_editor_by_key", false); },
    };
    edit_calls.clear();
    edit_action = nullptr;
}
