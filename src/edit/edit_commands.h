// The editing commands the selection loop starts: add, edit, delete, copy, external editor.
#pragma once

void add_item();
void edit_line();
void del_item();
void copy_item();
void l_edit();

// The commands as the selection loop reaches them: the ones above, unless a test has put its
// own in their place.
struct EditCommands {
    void (*add_item)();
    void (*edit_line)();
    void (*del_item)();
    void (*copy_item)();
    void (*l_edit)();
};
EditCommands& edit_commands();
