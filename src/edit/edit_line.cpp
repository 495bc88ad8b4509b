#include "edit/edit_commands.h"

// Stand-in until item editing lands.
void edit_line() {}
