// The search in the menus the one on the screen chains to: their matches in the right column,
// under the item that chains to them, and the route of choices that leads to one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menu/model.h"
#include "search/menu_tree.h"

// An entry of a chained menu as the right column lists it.
struct TreeRow {
    int l = 0;
    int k = 0;
};

// One chained menu opened in the right column: its rows and the bar among them.
struct TreeLevel {
    int menu = kNoMenu;  // into MenuTree::menus
    std::vector<TreeRow> rows;
    int bar = 0;  // into rows
};

struct SearchTree {
    std::unique_ptr<TreeReader> reader;
    MenuTree* tree = nullptr;  // once the reading has ended
    std::vector<TreeLevel> levels;
    std::string text;  // matched last
    bool open() const { return !levels.empty(); }
    // The reading has ended and the tree is not taken yet.
    bool arriving() const { return tree == nullptr && reader != nullptr && reader->done(); }
};

// Begins reading the tree below the menu on the screen, with no route chosen yet; `wake` ends the
// wait for a key when the reading is over.
void start_search_tree(SearchTree& search, Menu& menu, void (*wake)());
// True, once, when the tree has come since the last call.
bool search_tree_arrived(SearchTree& search);

// Matches the tree against `text` after the menu's own `view` was: the entries that lead to a
// match are shown there too, and view.matches counts them with the menu's own matches. Levels
// that no longer lead to a match are closed.
void match_search_tree(SearchTree& search, const Menu& menu, SearchView& view,
                       std::string_view text);
// The first entry of the menu on the screen, at or after the bar, that leads to a match in a
// chained menu; false when none does.
bool first_chaining_match(const SearchTree& search, const Menu& menu, int& lev, int& i);

// The chained menu the right column is to show filtered for the text, before it is drawn.
void prepare_tree_column(SearchTree& search, const Menu& menu, const SearchView& view);
// The right column when it shows a chained menu: the open level's rows with the bar, or the rows
// of the menu the entry under the bar chains to. False when it shows none.
bool draw_tree_column(const SearchTree& search, const Menu& menu, const SearchView& view);
// The name of the chained file the right column shows, or empty.
std::string_view tree_file_shown(const SearchTree& search, const Menu& menu,
                                 const SearchView& view);

// The keys of the right column. Right opens the menu the entry under the bar chains to (on the
// screen's menu or a chained one); Left closes the last one opened; Up and Down (`step`) move the
// bar in it. False when the key is not the tree's.
bool tree_right(SearchTree& search, const Menu& menu, const SearchView& view);
bool tree_left(SearchTree& search);
bool tree_step(SearchTree& search, int step);
// Enter in an open level: the route of the choices after the entry under the cursor in
// menu.route. False, and no route, when that entry no longer leads to the open level (a click
// put the cursor on another one).
bool choose_tree_row(const SearchTree& search, Menu& menu);
