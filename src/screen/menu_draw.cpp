#include "screen/menu_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "charset/sjis_literal.h"
#include "charset/visible_controls.h"
#include "console/conio.h"
#include "console/translation.h"
#include "menu/model.h"
#include "screen/column_view.h"

// A title line keeps its line end in the model; the line end is not written, because on the
// screen's last row it would scroll the whole menu up by one row.
void write_title(const char* line) {
    int length = static_cast<int>(std::strlen(line));
    if (length > 0 && line[length - 1] == '\n') --length;
    cprintf("%.*s", length, line);
}

namespace {

void clear_child_rows(int from, int to) {
    for (int r = from; r <= to; ++r) {
        gotoxy(kChildColumn, r);
        clreol();
    }
}

void clear_child_column(const MenuContent& content) {
    clear_child_rows(1, content.most_children + content.end_title_count + 1);
}

bool names_entry(const MenuContent& content, int l, int k) {
    return k >= 1 && k <= content.entry_count[l];
}

// The marks of a scrolled column, under the items' numbers.
void draw_marks(const Options& options, int column, const ColumnView& view) {
    textcolor(options.normal_colour);
    if (view.above) {
        gotoxy(column, view.row - 1);
        clreol();
        cprintf("%s", "▲"_sj);
    }
    if (view.below) {
        gotoxy(column, view.row + view.last - view.first + 1);
        clreol();
        cprintf("%s", "▼"_sj);
    }
}

// The item's row in its column's window; 0 when the window does not hold it.
int row_of(const ColumnView& view, int k) {
    return k >= view.first && k <= view.last ? view.row + k - view.first : 0;
}

// Draws entry `k` of the active list on its row of `view`, lit as the bar or not, and clears the
// rest of the row.
void draw_item_row(const Menu& menu, const ColumnView& view, int k, bool lit) {
    const int row = row_of(view, k);
    if (row == 0) return;
    gotoxy(menu.cursor.lev == 0 ? 1 : kChildColumn, row);
    if (!lit) {
        textcolor(menu.options.low_colour);
        clreol();
    }
    textcolor(lit ? bar_attribute(menu.options.highlight_colour) : menu.options.low_colour);
    write_item(menu.content, menu.cursor.lev, k);
    textcolor(menu.options.low_colour);
    clreol();
}

// The window of the active list's column.
ColumnView active_view(const Menu& menu) {
    return menu.cursor.lev == 0 ? left_view(menu) : child_view(menu, menu.cursor.lev);
}

// The parent whose window the left column shows: the open one, or the one under the bar.
int left_bar(const Cursor& cursor) {
    return cursor.lev != 0 ? cursor.lev : cursor.i;
}

// A menu without items says so, and how to go on, below its titles.
void draw_empty_note(const Menu& menu) {
    if (menu.content.entry_count[0] >= 1) return;
    gotoxy(1, menu.content.title_count + menu.content.end_title_count + 1);
    textcolor(menu.options.highlight_colour);
    cprintf("%s", screen_text("No entries.  Ins: add   Esc: quit"));
}

}  // namespace

// Row list_limit + 4 as on DOS, unless the terminal shows fewer rows: then its last one.
int bottom_row(const Options& options) {
    return std::min(options.list_limit + 4, shown_rows());
}

void draw_reload_note(const Options& options) {
    gotoxy(1, bottom_row(options));
    textcolor(options.highlight_colour);
    cprintf("%s", screen_text("The file had changed and was read again."));
}

namespace {

bool has_note(const MenuContent& content) {
    return content.reloaded_note || content.dropped_note || content.suffix_note ||
           content.left_behind[0] != '\0';
}

// Option l raises the limits to the tables' size; with it given the note only counts.
void draw_dropped_note(const Menu& menu) {
    gotoxy(1, bottom_row(menu.options));
    textcolor(menu.options.highlight_colour);
    cprintf(screen_text("%d items are not shown. "), menu.content.dropped_items);
    if (menu.options.entry_limit < kLists)
        cprintf(screen_text("Option l raises the limit to %d."), kLists - 1);
}

// The notes of the load, on the rows above the reload note's, the last one lowest.
void draw_load_notes(const Menu& menu) {
    const MenuContent& content = menu.content;
    int row = bottom_row(menu.options) - 1;
    textcolor(menu.options.highlight_colour);
    if (content.suffix_note) {
        gotoxy(1, row--);
        cprintf("%s",
                screen_text("The suffix line is too long: what is past 1022 bytes became a line "
                            "of its own."));
    }
    if (content.left_behind[0] != '\0') {
        gotoxy(1, row--);
        if (content.left_behind_of[0] != '\0')
            cprintf(screen_text("  To put it back: mv %s %s"),
                    shell_word(content.left_behind).c_str(),
                    shell_word(content.left_behind_of).c_str());
        else
            cprintf(screen_text("  %s may be the copy of another menu of the same name: check it."),
                    content.left_behind);
        gotoxy(1, row--);
        cprintf(screen_text("%s is left: the content before a rewrite that was cut off."),
                content.left_behind);
    }
}

// The notes of the load above; on the bottom row the changed file's, else the items not shown.
void draw_notes(const Menu& menu) {
    draw_load_notes(menu);
    if (menu.content.reloaded_note) {
        draw_reload_note(menu.options);
    } else if (menu.content.dropped_note) {
        draw_dropped_note(menu);
    }
}

}  // namespace

void write_item(const MenuContent& content, int l, int k) {
    cprintf("%2d:%s", k, content.item[l][k]);
}

ColumnView left_view(const Menu& menu) {
    return column_view(menu.content.title_count + 1, menu.content.entry_count[0],
                       menu.content.end_title_count, shown_rows(), left_bar(menu.cursor));
}

ColumnView child_view(const Menu& menu, int l) {
    return column_view(2, menu.content.entry_count[l], menu.content.end_title_count, shown_rows(),
                       menu.cursor.lev == l ? menu.cursor.i : 1);
}

// A scrolled window's rows are cleared first: another window was drawn there before.
void draw_left_column(const Menu& menu) {
    const ColumnView view = left_view(menu);
    textcolor(menu.options.normal_colour);
    for (int k = 1; k <= menu.content.title_count; ++k) {
        gotoxy(1, k);
        write_title(menu.content.title[k - 1]);
    }
    textcolor(menu.options.low_colour);
    for (int k = view.first; k <= view.last; ++k) {
        gotoxy(1, row_of(view, k));
        if (view.scrolls()) clreol();
        write_item(menu.content, 0, k);
    }
    draw_marks(menu.options, 1, view);
    textcolor(menu.options.normal_colour);
    for (int k = 0; k < menu.content.end_title_count; ++k) {
        gotoxy(1, view.end_row + k);
        if (view.scrolls()) clreol();
        write_title(menu.content.end_title[k]);
    }
    draw_empty_note(menu);
}

bool menu_scrolls(const Menu& menu) {
    const int p = menu.cursor.lev != 0 ? menu.cursor.lev : menu.cursor.i;
    return left_view(menu).scrolls() ||
           (names_entry(menu.content, 0, p) && child_view(menu, p).scrolls());
}

void type_oya(const Menu& menu) {
    _setcursortype(0);
    clrscr();
    draw_left_column(menu);
    if (has_note(menu.content)) draw_notes(menu);
}

void show_reload_note(const Menu& menu) {
    if (has_note(menu.content)) draw_notes(menu);
}

// The menu may reach down to the notes' rows in either column: all of it is drawn again.
void take_reload_note_away(Menu& menu) {
    if (!has_note(menu.content)) return;
    menu.content.reloaded_note = false;
    menu.content.dropped_note = false;
    menu.content.suffix_note = false;
    menu.content.left_behind[0] = '\0';
    type_oya(menu);
    if (menu.cursor.lev != 0) draw_open_parent(menu, menu.cursor.lev);
    re_print(menu);
}

void draw_open_parent(const Menu& menu, int parent) {
    const int row = row_of(left_view(menu), parent);
    if (row != 0) {
        textcolor(menu.options.normal_colour);
        gotoxy(1, row);
        write_item(menu.content, 0, parent);
    }
    ko_print(menu, parent);
}

void ko_print(const Menu& menu, int l) {
    const int lm = menu.content.entry_count[l];
    if (lm < 1) {
        clear_child_column(menu.content);
        return;
    }
    gotoxy(kChildColumn, 1);
    textcolor(menu.options.normal_colour);
    cprintf("★ %s ★"_sj, menu.content.item[0][l]);
    clreol();
    const ColumnView view = child_view(menu, l);
    textcolor(menu.options.low_colour);
    for (int j = view.first; j <= view.last; ++j) {
        gotoxy(kChildColumn, row_of(view, j));
        write_item(menu.content, l, j);
        clreol();
    }
    draw_marks(menu.options, kChildColumn, view);
    textcolor(menu.options.normal_colour);
    for (int k = 0; k < menu.content.end_title_count; ++k) {
        gotoxy(kChildColumn, view.end_row + k);
        clreol();
        write_title(menu.content.end_title[k]);
    }
    clear_child_rows(view.end_row + menu.content.end_title_count,
                     menu.content.most_children + menu.content.end_title_count + 2);
}

void draw_bar(const Menu& menu) {
    if (!names_entry(menu.content, menu.cursor.lev, menu.cursor.i)) return;
    draw_item_row(menu, active_view(menu), menu.cursor.i, true);
}

// Only rows that name an entry are drawn: an emptied list has no row to light. A scrolled column
// is drawn whole, since its window may have moved.
void re_print(const Menu& menu) {
    const Cursor& cursor = menu.cursor;
    if (menu_scrolls(menu)) {
        draw_left_column(menu);
        if (cursor.lev != 0) draw_open_parent(menu, cursor.lev);
    } else if (names_entry(menu.content, cursor.lev, cursor.pi)) {
        draw_item_row(menu, active_view(menu), cursor.pi, false);
    }
    draw_bar(menu);
    if (menu.cursor.lev != 0) return;
    if (names_entry(menu.content, 0, menu.cursor.i)) {
        ko_print(menu, menu.cursor.i);
    } else {
        clear_child_column(menu.content);
        draw_empty_note(menu);
    }
}
