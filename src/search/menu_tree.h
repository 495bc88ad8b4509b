// The menus the one on the screen chains to, and theirs in turn, read for the search.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "menu/model.h"
#include "search/search_filter.h"

// Bounds of the tree: a route of choices is replayed one chaining at a time, and each file read
// costs a load and its lines in memory. Four files down and 32 files in all hold a menu split
// by topic into files of files, and keep the tree within a few megabytes.
inline constexpr int kTreeDepth = kRouteSteps - 1;
inline constexpr int kTreeFiles = 32;
inline constexpr int kNoMenu = -1;

// One chained file as a choice would load it.
struct TreeMenu {
    std::string file;  // the path the chaining line names
    int depth = 1;     // 1: chained from the menu on the screen
    MenuContent content;
    Options options;  // as the chaining leaves them
    SearchView view;  // as filtered for the text, once the right column shows it
    bool filtered = false;
    bool reach = false;  // it, or a file below it, holds a match
};

// The tree's menus, each file once, in the order they are found (shallowest first); every entry's
// chained menu: chains[m + 1] for menus[m], chains[0] for the menu on the screen.
struct MenuTree {
    std::vector<std::unique_ptr<TreeMenu>> menus;
    std::vector<std::array<std::array<int, kLists>, kLists>> chains;
};

// Reads the tree below `root` (the menu on the screen, loaded from its data file). A file that
// cannot be read, holds no item, is read already or lies beyond the bounds is left out.
// `stop` ends the reading early, with what was read so far.
void read_menu_tree(const MenuContent& root, const Options& options, MenuTree& tree,
                    const std::atomic<bool>& stop);

// Finds which menus of the tree lead to a match of `text`, each only as far as its first match,
// and shows in the root's `view` each chaining entry (and its parent) that does; the number of
// such entries that do not match themselves. The chained menus are filtered when shown.
int filter_tree(const MenuContent& root, SearchView& view, MenuTree& tree, std::string_view text);
// Filters chained menu `m` for `text`, as filter_menu would, with its chaining entries that lead
// to a match shown; once a text.
void filter_tree_menu(MenuTree& tree, int m, std::string_view text);

// The reading on its own thread, begun at once; `done` calls `wake` when it is over.
class TreeReader {
  public:
    TreeReader(const MenuContent& root, const Options& options, void (*wake)());
    ~TreeReader();
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;
    // The tree, once the reading has ended; nullptr before.
    MenuTree* tree();
    bool done() const { return done_; }

  private:
    std::unique_ptr<MenuContent> root_;
    Options options_;
    MenuTree tree_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};
