// The editing commands the selection loop starts: add, edit, delete, copy, external editor.
#pragma once

#include "menu/model.h"

void add_item(Menu& menu);
void item_editor(Menu& menu);  // edit_line
void del_item(Menu& menu);
void copy_item(Menu& menu);
void external_editor(Menu& menu);  // l_edit
// The external editor of option e, or without it the user's own: $VISUAL, else $EDITOR, else
// sensible-editor where the system has it, else vi.
void external_editor_by_key(Menu& menu);

// Puts these in the selection loop's hands.
void install_edit_commands();
