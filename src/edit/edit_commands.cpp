#include "edit/edit_commands.h"

// Stand-ins until the editing commands land.
void add_item() {}
void edit_line() {}
void del_item() {}
void copy_item() {}
void l_edit() {}
