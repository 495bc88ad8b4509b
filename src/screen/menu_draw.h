// Drawing the menu: the left column, the child column and the two rows a cursor step changes.
#pragma once

#include "menu/model.h"
#include "screen/column_view.h"

inline constexpr int kChildColumn = 21;

// Hides the text cursor, clears the screen and draws the left column, every parent unlit; an
// empty menu says so.
void type_oya(const Menu& menu);
// The child column for parent `l`: heading, children unlit, end titles, the rest cleared.
void ko_print(const Menu& menu, int l);
// Redraws the previous cursor row unlit and the cursor row lit in the active list; on the
// parent level also the child column of the parent under the cursor.
void re_print(const Menu& menu);

// The left column drawn over what is on the screen, every parent unlit (no clearing where it fits
// the terminal).
void draw_left_column(const Menu& menu);
// The bar's item lit, in the column of the active list.
void draw_bar(const Menu& menu);
// The windows of the left column and of parent `l`'s child list on the terminal's rows: all the
// items where they fit, else those round the bar.
ColumnView left_view(const Menu& menu);
ColumnView child_view(const Menu& menu, int l);
// Whether a column the menu shows now does not fit the terminal.
bool menu_scrolls(const Menu& menu);
// Writes entry `k` of list `l` at the console cursor as "%2d:%s".
void write_item(const MenuContent& content, int l, int k);
// Writes a title or end-title line at the console cursor, without its line end.
void write_title(const char* line);

// The open-parent marker of `parent` in the left column, and its child column.
void draw_open_parent(const Menu& menu, int parent);

// The menu's bottom row, where the gesture label and the notes go: row list_limit + 4, or the
// terminal's last row when it shows fewer.
int bottom_row(const Options& options);

// The note that the data file had changed behind the menu's back and was loaded again: drawn
// on the bottom row with the left column while menu.content.reloaded_note is set, and again over
// what a pass drew there; taken away (and the flag cleared) at the next input, the whole menu drawn
// again, its bar included, so that nothing under it stays lost. The notes of a load (a suffix too
// long, a copy left behind) come and go with it, on the rows above, and so does the note of the
// items the limits left out (menu.content.dropped_note, on the menu's first screen).
void show_reload_note(const Menu& menu);
void take_reload_note_away(Menu& menu);
// The note itself, on the bottom row of the menu; a dialog that comes back after the reload
// shows it too.
void draw_reload_note(const Options& options);
