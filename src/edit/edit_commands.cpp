/*
 * Assigns the six editing functions to the shared edit_commands() object.
 */
#include "edit/edit_commands.h"

#include "screen/do_loop.h"

void install_edit_commands() {
    // Matched by position: reordering would bind commands to wrong slots.
    edit_commands() = {add_item,  item_editor,     del_item,
                       copy_item, external_editor, external_editor_by_key};
}
