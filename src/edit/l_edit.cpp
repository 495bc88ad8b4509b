#include "edit/edit_commands.h"

// Stand-in until the external editor lands.
void l_edit() {}
