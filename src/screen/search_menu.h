// The search line: `/` in the menu filters it, on either level, by what is typed.
#pragma once

#include "menu/model.h"

inline constexpr int kSearchKey = '/';

enum class SearchEnd { closed, chosen };

// Runs the search from the cursor where it is. `chosen`: the item under the bar was chosen,
// its list in menu.cursor.lev and its number in menu.cursor.i. `closed`: the cursor is back where
// it was (or, when the file had changed, the menu was loaded again) and the menu is to be drawn
// again.
SearchEnd search_menu(Menu& menu);

// What ends the wait for a key once the romaji dictionary is there: the terminal's wake-up.
void set_search_wake(void (*wake)());
