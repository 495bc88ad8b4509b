#include "screen/fake_edit_commands.h"

#include "edit/edit_commands.h"
#include "menu/model.h"
#include "screen/menu_draw.h"

std::vector<std::string> edit_calls;
std::function<void(const std::string&)> edit_action;

void reset_edit_commands() {
    edit_calls.clear();
    edit_action = nullptr;
}

void redraw_as_a_command_does() {
    type_oya();
    if (menu.lev != 0) ko_print(menu.lev);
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

void add_item() {
    run("add_item", true);
}
void edit_line() {
    run("edit_line", true);
}
void del_item() {
    run("del_item", true);
}
void copy_item() {
    run("copy_item", true);
}
void l_edit() {
    run("l_edit", false);
}
