// The editing commands the selection loop starts: add, edit, delete, copy, external editor.
#pragma once

void add_item();
void edit_line();
void del_item();
void copy_item();
void l_edit();

// Puts these in the selection loop's hands.
void install_edit_commands();
