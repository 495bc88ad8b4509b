// The editing commands the selection loop starts: add, edit, delete, copy, external editor.
#pragma once

void add_item();
void item_editor();  // edit_line
void del_item();
void copy_item();
void external_editor();  // l_edit
// The external editor of option e, or without it the user's own: $VISUAL, else $EDITOR, else
// sensible-editor where the system has it, else vi.
void external_editor_by_key();

// Puts these in the selection loop's hands.
void install_edit_commands();
