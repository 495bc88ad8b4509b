#include "edit/edit_commands.h"

#include "screen/do_loop.h"

void install_edit_commands() {
    edit_commands() = {add_item, edit_line, del_item, copy_item, l_edit, l_edit_by_key};
}
