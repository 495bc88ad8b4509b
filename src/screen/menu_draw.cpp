#include "screen/menu_draw.h"

#include <algorithm>
#include <cstring>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/translation.h"
#include "menu/model.h"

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

void write_item(const MenuContent& content, int l, int k) {
    cprintf("%2d:%s", k, content.item[l][k]);
}

void draw_left_column(const Menu& menu) {
    textcolor(menu.options.normal_colour);
    for (int k = 1; k <= menu.content.title_count; ++k) {
        gotoxy(1, k);
        write_title(menu.content.title[k - 1]);
    }
    textcolor(menu.options.low_colour);
    for (int k = 1; k <= menu.content.entry_count[0]; ++k) {
        gotoxy(1, menu.content.title_count + k);
        write_item(menu.content, 0, k);
    }
    textcolor(menu.options.normal_colour);
    for (int k = 0; k < menu.content.end_title_count; ++k) {
        gotoxy(1, menu.content.title_count + menu.content.entry_count[0] + 1 + k);
        write_title(menu.content.end_title[k]);
    }
    draw_empty_note(menu);
}

void type_oya(const Menu& menu) {
    _setcursortype(0);
    clrscr();
    draw_left_column(menu);
    if (menu.content.reloaded_note) draw_reload_note(menu.options);
}

void show_reload_note(const Menu& menu) {
    if (menu.content.reloaded_note) draw_reload_note(menu.options);
}

// The menu may reach down to the note's row in either column: all of it is drawn again.
void take_reload_note_away(Menu& menu) {
    if (!menu.content.reloaded_note) return;
    menu.content.reloaded_note = false;
    type_oya(menu);
    if (menu.cursor.lev != 0) draw_open_parent(menu, menu.cursor.lev);
    re_print(menu);
}

void draw_open_parent(const Menu& menu, int parent) {
    textcolor(menu.options.normal_colour);
    gotoxy(1, menu.content.title_count + parent);
    write_item(menu.content, 0, parent);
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
    textcolor(menu.options.low_colour);
    for (int j = 1; j <= lm; ++j) {
        gotoxy(kChildColumn, j + 1);
        write_item(menu.content, l, j);
        clreol();
    }
    textcolor(menu.options.normal_colour);
    for (int k = 0; k < menu.content.end_title_count; ++k) {
        gotoxy(kChildColumn, lm + 2 + k);
        clreol();
        write_title(menu.content.end_title[k]);
    }
    clear_child_rows(lm + menu.content.end_title_count + 2,
                     menu.content.most_children + menu.content.end_title_count + 2);
}

// Only rows that name an entry are drawn: an emptied list has no row to light.
void re_print(const Menu& menu) {
    const int column = menu.cursor.lev == 0 ? 1 : kChildColumn;
    const int base = menu.cursor.lev == 0 ? menu.content.title_count : 1;
    if (names_entry(menu.content, menu.cursor.lev, menu.cursor.pi)) {
        gotoxy(column, base + menu.cursor.pi);
        textcolor(menu.options.low_colour);
        clreol();
        write_item(menu.content, menu.cursor.lev, menu.cursor.pi);
        clreol();
    }
    if (names_entry(menu.content, menu.cursor.lev, menu.cursor.i)) {
        gotoxy(column, base + menu.cursor.i);
        textcolor(menu.options.highlight_colour);
        write_item(menu.content, menu.cursor.lev, menu.cursor.i);
        clreol();
    }
    if (menu.cursor.lev != 0) return;
    if (names_entry(menu.content, 0, menu.cursor.i)) {
        ko_print(menu, menu.cursor.i);
    } else {
        clear_child_column(menu.content);
        draw_empty_note(menu);
    }
}
