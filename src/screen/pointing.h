// Pointing at the menu: the item whose cells hold a text cell, and the bar moved onto it.
#pragma once

#include <functional>
#include <optional>

#include "input/press_cell.h"
#include "menu/model.h"

struct MenuEntry {
    int lev;  // 0 a parent, p a child of parent p
    int i;
};

// Which items a layout draws (lev 0 a parent, p a child of parent p), one under the other in
// their own order: the full menu draws them all, the search only those that match.
using ShownItem = std::function<bool(int lev, int i)>;

// The item drawn on `cell`, from its number to the end of its label: a parent in the left
// column, or a child of the list the child column shows.
std::optional<MenuEntry> item_at(const Menu& menu, TextCell cell);
// The same where only the items `shown` accepts are drawn.
std::optional<MenuEntry> item_at(const Menu& menu, TextCell cell, const ShownItem& shown);
// Moves the bar onto the item drawn on `cell`, opening or leaving the child list as the keys
// would; anywhere else, or without a cell, the bar stays.
void point_bar_at(Menu& menu, std::optional<TextCell> cell);
// What a left click chooses: the item drawn on its cell, nothing when the cell is on no item;
// where the terminal gave no cell, the bar's own item.
std::optional<MenuEntry> clicked_entry(const Menu& menu, std::optional<TextCell> pressed);
std::optional<MenuEntry> clicked_entry(const Menu& menu, std::optional<TextCell> pressed,
                                       const ShownItem& shown);
