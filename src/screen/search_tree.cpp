/*
 * Keeps the right column of the search as a stack of opened chained menus, each with its rows and
 * a bar. A background reader fills the tree; once search_tree_arrived has taken it,
 * match_search_tree must run to settle which menus hold a match and to record the text that later
 * keys filter by. Steps from an entry to the menu below it go through reaching(), which turns away
 * menus without a match. prepare_tree_column has to run before draw_tree_column, which takes the
 * search as const and cannot filter.
 */
#include "screen/search_tree.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "menu/file_text.h"
#include "screen/column_view.h"
#include "screen/marked_text.h"
#include "screen/menu_draw.h"

namespace {

// The chained menu that entry (l, k) of the menu with chains `from` leads to, when it or a menu
// below it holds a match.
int reaching(const SearchTree& search, int from, int l, int k) {
    // Before the tree is taken the answer is kNoMenu, so callers may ask at any time, and another
    // answer tells them that search.tree is set.
    if (search.tree == nullptr) return kNoMenu;
    // chains[0] belongs to the screen's menu and chains[m + 1] to menus[m]: an entry of menu 3 is
    // looked up in chains[4].
    const int to = search.tree->chains[static_cast<std::size_t>(from)][l][k];
    return to != kNoMenu && search.tree->menus[static_cast<std::size_t>(to)]->reach ? to : kNoMenu;
}

const TreeMenu& tree_menu(const SearchTree& search, int m) {
    return *search.tree->menus[static_cast<std::size_t>(m)];
}

// What the right column lists of a chained menu: its shown parents, and under each the children
// that match or lead to a match.
std::vector<TreeRow> rows_of(const SearchTree& search, int m) {
    const TreeMenu& menu = tree_menu(search, m);
    std::vector<TreeRow> rows;
    for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
        // A hidden parent takes its children with it. No child that leads on is lost, since
        // show_chains shows the parent of each one.
        if (!menu.view.shown[0][p]) continue;
        rows.push_back({0, p});
        for (int c = 1; c <= menu.content.entry_count[p]; ++c)
            if (menu.view.matched[p][c] || reaching(search, m + 1, p, c) != kNoMenu)
                rows.push_back({p, c});
    }
    return rows;
}

bool shown_entry(const Menu& menu, const SearchView& view, int l, int k) {
    // The bounds come first, so a cursor outside the lists never indexes the view.
    return l >= 0 && l < kLists && k >= 1 && k <= menu.content.entry_count[l] && view.shown[l][k];
}

// The chained menu the entry under the bar leads to: the open level's row, else the screen's
// menu's entry.
int under_bar(const SearchTree& search, const Menu& menu, const SearchView& view) {
    if (search.open()) {
        const TreeLevel& level = search.levels.back();
        if (level.rows.empty()) return kNoMenu;
        const TreeRow row = level.rows[static_cast<std::size_t>(level.bar)];
        return reaching(search, level.menu + 1, row.l, row.k);
    }
    if (!shown_entry(menu, view, menu.cursor.lev, menu.cursor.i)) return kNoMenu;
    return reaching(search, 0, menu.cursor.lev, menu.cursor.i);
}

// The menu the right column shows, with its level when one is open: a parent of the screen's
// menu under the bar, without children of its own to show, has its chained menu there.
int shown_menu(const SearchTree& search, const Menu& menu, const SearchView& view) {
    if (search.open()) return search.levels.back().menu;
    if (menu.cursor.lev != 0 || !shown_entry(menu, view, 0, menu.cursor.i)) return kNoMenu;
    // One shown child is enough to keep the column for the menu's own children; tree_right can
    // still open the chained menu.
    for (int c = 1; c <= menu.content.entry_count[menu.cursor.i]; ++c)
        if (view.shown[menu.cursor.i][c]) return kNoMenu;
    return reaching(search, 0, 0, menu.cursor.i);
}

// The label of the entry that chains to the menu the right column shows.
const char* heading(const SearchTree& search, const Menu& menu) {
    // With one level or none, the chaining entry is the one under the cursor; deeper, it is the
    // barred row of the last level but one.
    if (search.levels.size() < 2) return menu.content.item[menu.cursor.lev][menu.cursor.i];
    const TreeLevel& above = search.levels[search.levels.size() - 2];
    const TreeRow row = above.rows[static_cast<std::size_t>(above.bar)];
    return tree_menu(search, above.menu).content.item[row.l][row.k];
}

void draw_rows(const SearchTree& search, const Menu& menu, int m, int bar) {
    const TreeMenu& chained = tree_menu(search, m);
    // An open level's bar counts in its stored rows, so those are drawn; without a level the rows
    // are built anew.
    const std::vector<TreeRow> rows =
        search.open() ? search.levels.back().rows : rows_of(search, m);
    const int last_row = bottom_row(menu.options) - 1;
    const ColumnView window =
        column_view(2, static_cast<int>(rows.size()), 0, last_row, bar == kNoMenu ? 1 : bar + 1);
    int row = 1;
    for (int n = window.first; n <= window.last; ++n) {
        const TreeRow entry = rows[static_cast<std::size_t>(n - 1)];
        gotoxy(kChildColumn, ++row);
        // The bar as the menu's, ending with its label.
        const int colour =
            n == bar + 1 ? bar_attribute(menu.options.highlight_colour) : menu.options.low_colour;
        textcolor(colour);
        // The arrow tells a row of another menu; a child stands in under its parent.
        cprintf(entry.l == 0 ? "→%2d:"_sj : "→  %2d:"_sj, entry.k);
        const std::string_view label = chained.content.item[entry.l][entry.k];
        std::vector<bool> marked(label.size(), false);
        // The view of a menu not yet filtered for this text may still hold an older text's
        // results.
        if (chained.filtered)
            mark_matches(chained.view, label, chained.view.line[entry.l][entry.k].readings, 0,
                         marked);
        write_marked(label, marked, colour, kScreenColumns);
        textcolor(menu.options.low_colour);
        clreol();
    }
    // Blanks what a longer list left below, going on from the last row written.
    for (++row; row <= last_row; ++row) {
        gotoxy(kChildColumn, row);
        clreol();
    }
}

}  // namespace

void start_search_tree(SearchTree& search, Menu& menu, void (*wake)()) {
    menu.route = Route{};
    // The reader works on its own copy of the content, and calls `wake` from its thread.
    search.reader = std::make_unique<TreeReader>(menu.content, menu.options, wake);
}

bool search_tree_arrived(SearchTree& search) {
    if (search.tree != nullptr || search.reader == nullptr) return false;
    search.tree = search.reader->tree();
    return search.tree != nullptr;
}

void match_search_tree(SearchTree& search, const Menu& menu, SearchView& view,
                       std::string_view text) {
    if (search.tree == nullptr) return;
    search.text = text;
    // filter_tree counts only entries that lead on without matching themselves, so none is counted
    // twice.
    view.matches += filter_tree(menu.content, view, *search.tree, text);
    int from = menu.cursor.lev;
    int k = menu.cursor.i;
    int from_chains = 0;
    // Follows the links down from the cursor. The first level its entry no longer leads to is
    // dropped with all those below it.
    for (std::size_t n = 0; n < search.levels.size(); ++n) {
        TreeLevel& level = search.levels[n];
        if (reaching(search, from_chains, from, k) != level.menu) {
            search.levels.resize(n);
            break;
        }
        filter_tree_menu(*search.tree, level.menu, text);
        level.rows = rows_of(search, level.menu);
        // The bar keeps its number, not its entry: bar 6 in a list now 4 rows long becomes 3. The
        // next level is then tested against the row found there.
        level.bar = std::min(level.bar, static_cast<int>(level.rows.size()) - 1);
        const TreeRow row = level.rows[static_cast<std::size_t>(level.bar)];
        from_chains = level.menu + 1;
        from = row.l;
        k = row.k;
    }
}

bool first_chaining_match(const SearchTree& search, const Menu& menu, int& lev, int& i) {
    for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
        for (int c = 0; c <= menu.content.entry_count[p]; ++c) {
            const int l = c == 0 ? 0 : p;
            // c == 0 stands for the parent itself: p = 2 gives (0, 2) first, then (2, 1), (2, 2)
            // and so on.
            const int k = c == 0 ? p : c;
            if (reaching(search, 0, l, k) == kNoMenu) continue;
            lev = l;
            i = k;
            return true;
        }
    }
    return false;
}

void prepare_tree_column(SearchTree& search, const Menu& menu, const SearchView& view) {
    const int m = shown_menu(search, menu, view);
    // Repeated calls for one text are cheap: filter_tree_menu returns at once when the menu is
    // already filtered.
    if (m != kNoMenu) filter_tree_menu(*search.tree, m, search.text);
}

bool draw_tree_column(const SearchTree& search, const Menu& menu, const SearchView& view) {
    const int m = shown_menu(search, menu, view);
    if (m == kNoMenu) return false;
    gotoxy(kChildColumn, 1);
    textcolor(menu.options.normal_colour);
    cprintf("★ %s ★"_sj, heading(search, menu));
    clreol();
    draw_rows(search, menu, m, search.open() ? search.levels.back().bar : kNoMenu);
    return true;
}

std::string_view tree_file_shown(const SearchTree& search, const Menu& menu,
                                 const SearchView& view) {
    const int m = shown_menu(search, menu, view);
    if (m == kNoMenu) return {};
    // The result points into the tree's own menu, so it must not outlive the reader that owns the
    // tree.
    std::string_view file = tree_menu(search, m).file;
    const std::size_t slash = file.rfind('/');
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

bool tree_right(SearchTree& search, const Menu& menu, const SearchView& view) {
    const int m = under_bar(search, menu, view);
    // The depth limit also bounds the steps choose_tree_row writes, one for each level.
    if (m == kNoMenu || static_cast<int>(search.levels.size()) >= kTreeDepth) return false;
    // Must precede rows_of: filter_tree settles only whether a menu is reached, not which of its
    // entries are shown.
    filter_tree_menu(*search.tree, m, search.text);
    std::vector<TreeRow> rows = rows_of(search, m);
    if (rows.empty()) return false;
    search.levels.push_back({m, std::move(rows), 0});
    return true;
}

bool tree_left(SearchTree& search) {
    if (!search.open()) return false;
    // The level beneath kept its rows and bar, so the bar is again on the entry that was opened.
    search.levels.pop_back();
    return true;
}

bool tree_step(SearchTree& search, int step) {
    if (!search.open()) return false;
    TreeLevel& level = search.levels.back();
    const int count = static_cast<int>(level.rows.size());
    // The remainder of a negative number is negative, hence the added count: from bar 0 of 5, step
    // -1 gives -1, then 4.
    level.bar = ((level.bar + step) % count + count) % count;
    return true;
}

bool choose_tree_row(const SearchTree& search, Menu& menu) {
    menu.route = Route{};
    // Needs an open level. Only the first link is tested, as the cursor can move by itself while
    // tree_step moves just the deepest bar.
    if (reaching(search, 0, menu.cursor.lev, menu.cursor.i) != search.levels.front().menu)
        return false;
    // With menus 3 and 7 open there are two steps: the row of 3 that leads to 7, then the row
    // chosen in 7.
    for (const TreeLevel& level : search.levels) {
        const TreeRow row = level.rows[static_cast<std::size_t>(level.bar)];
        RouteStep& step = menu.route.steps[static_cast<std::size_t>(menu.route.count++)];
        step.lev = row.l;
        step.i = row.k;
        std::strcpy(step.label, tree_menu(search, level.menu).content.item[row.l][row.k]);
    }
    return true;
}
