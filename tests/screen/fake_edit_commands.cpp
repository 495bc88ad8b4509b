#include "screen/fake_edit_commands.h"

#include "menu/model.h"
#include "screen/do_loop.h"
#include "screen/menu_draw.h"
#include "support/test_support.h"

std::vector<std::string> edit_calls;
std::function<void(const std::string&)> edit_action;

void redraw_as_a_command_does() {
    type_oya(menu);
    if (menu.cursor.lev != 0) ko_print(menu, menu.cursor.lev);
}

namespace {

void run(const std::string& command, bool redraws) {
    edit_calls.push_back(command);
    if (edit_action) {
        edit_action(command);
    } else if (redraws) {
        redraw_as_a_command_does();
    }
}

}  // namespace

void reset_edit_commands() {
    edit_commands() = {
        [](Menu&) { run("add_item", true); },
        [](Menu&) { run("item_editor", true); },
        [](Menu&) { run("del_item", true); },
        [](Menu&) { run("copy_item", true); },
        [](Menu&) { run("external_editor", false); },
        [](Menu&) { run("external_editor_by_key", false); },
    };
    edit_calls.clear();
    edit_action = nullptr;
}
