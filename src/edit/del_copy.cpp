#include "edit/edit_commands.h"

// Stand-ins until deleting and copying land.
void del_item() {}
void copy_item() {}
