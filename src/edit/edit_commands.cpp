#include "edit/edit_commands.h"

EditCommands& edit_commands() {
    static EditCommands commands{add_item, edit_line, del_item, copy_item, l_edit};
    return commands;
}
