#include "edit/edit_commands.h"

// Stand-in until adding lands.
void add_item() {}
