#include "screen/pointing.h"

#include <cstring>

#include "console/conio.h"
#include "menu/model.h"
#include "screen/do_loop.h"
#include "screen/menu_draw.h"

namespace {

// An item is written "%2d:%s": two columns of number, the colon, the label byte by byte.
bool on_item_text(int column, int from, const char* label) {
    return column >= from && column <= from + 2 + static_cast<int>(std::strlen(label));
}

// The parent whose child list the child column shows: the open one, or the one under the bar.
int shown_parent(const Menu& menu) {
    const int p = menu.cursor.lev != 0 ? menu.cursor.lev : menu.cursor.i;
    return p >= 1 && p <= menu.content.entry_count[0] ? p : 0;
}

// Rows where the child column is drawn or cleared cut the left column at its edge.
int left_column_end(const MenuContent& content, int row) {
    return row <= content.most_children + content.end_title_count + 2 ? kChildColumn - 1
                                                                      : kScreenColumns;
}

// The entry of list `l` drawn on the `rank`-th row of its column; 0 for none.
int shown_entry(const MenuContent& content, int l, int rank, const ShownItem& shown) {
    if (rank < 1) return 0;
    for (int k = 1; k <= content.entry_count[l]; ++k) {
        if (shown(l, k) && --rank == 0) return k;
    }
    return 0;
}

}  // namespace

// Where every item is shown, each column's window says which is on a row.
std::optional<MenuEntry> item_at(const Menu& menu, TextCell cell) {
    const int p = shown_parent(menu);
    if (p != 0) {
        const int j = item_on_row(child_view(menu, p), cell.row);
        if (j != 0 && on_item_text(cell.column, kChildColumn, menu.content.item[p][j]))
            return MenuEntry{p, j};
    }
    const int k = item_on_row(left_view(menu), cell.row);
    if (k != 0 && cell.column <= left_column_end(menu.content, cell.row) &&
        on_item_text(cell.column, 1, menu.content.item[0][k]))
        return MenuEntry{0, k};
    return std::nullopt;
}

std::optional<MenuEntry> item_at(const Menu& menu, TextCell cell, const ShownItem& shown) {
    const int p = shown_parent(menu);
    if (p != 0 && shown(0, p)) {
        const int j = shown_entry(menu.content, p, cell.row - 1, shown);
        if (j != 0 && on_item_text(cell.column, kChildColumn, menu.content.item[p][j]))
            return MenuEntry{p, j};
    }
    const int k = shown_entry(menu.content, 0, cell.row - menu.content.title_count, shown);
    if (k != 0 && cell.column <= left_column_end(menu.content, cell.row) &&
        on_item_text(cell.column, 1, menu.content.item[0][k]))
        return MenuEntry{0, k};
    return std::nullopt;
}

std::optional<MenuEntry> clicked_entry(const Menu& menu, std::optional<TextCell> pressed) {
    if (!pressed) return MenuEntry{menu.cursor.lev, menu.cursor.i};
    return item_at(menu, *pressed);
}

std::optional<MenuEntry> clicked_entry(const Menu& menu, std::optional<TextCell> pressed,
                                       const ShownItem& shown) {
    if (!pressed) return MenuEntry{menu.cursor.lev, menu.cursor.i};
    return item_at(menu, *pressed, shown);
}

void point_bar_at(Menu& menu, std::optional<TextCell> cell) {
    if (!cell) return;
    const std::optional<MenuEntry> entry = item_at(menu, *cell);
    if (!entry) return;
    if (entry->lev == 0 && menu.cursor.lev != 0) uplevel(menu);
    if (entry->lev != 0 && menu.cursor.lev == 0) downlevel(menu);
    menu.cursor.pi = menu.cursor.i;
    menu.cursor.i = entry->i;
    re_print(menu);
}
