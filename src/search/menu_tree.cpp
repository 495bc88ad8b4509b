#include "search/menu_tree.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>

#include "menu/chained_file.h"
#include "menu/read_data.h"

namespace {

using Chains = std::array<std::array<int, kLists>, kLists>;

Chains no_chains() {
    Chains chains;
    for (auto& list : chains) list.fill(kNoMenu);
    return chains;
}

// Two names of one file are one file: a chain back by another path is a cycle too.
std::string file_key(const char* path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? std::string(path) : canonical.string();
}

// An entry whose line chains, waiting for its file to be read.
struct Chaining {
    int from = 0;  // index into MenuTree::chains
    int l = 0;
    int k = 0;
    std::string file;
    Chain chain = Chain::none;
    int depth = 0;
};

// Reads the search lines of `content`, and every entry that chains, into `found` (one file
// down from the chained menus that chain to it: its depth is the caller's to set).
bool read_lines(const MenuContent& content, const Options& options, SearchView& view, int from,
                std::vector<Chaining>& found) {
    return read_search_lines(content, view, [&](int l, int k, const char* line) {
        char file[kPathSize];
        const Chain chain = chained_file(options, content.encoding, line, file);
        if (chain != Chain::none) found.push_back({from, l, k, file, chain, 1});
    });
}

// The chained file loaded as a choice would load it; nullptr when it is no menu to search.
std::unique_ptr<TreeMenu> load_chained(const Chaining& chaining, const Options& options) {
    if (!data_file_readable(chaining.file.c_str())) return nullptr;
    auto menu = std::make_unique<TreeMenu>();
    menu->file = chaining.file;
    menu->depth = chaining.depth;
    menu->options = options;
    menu->options.no_parent_choice = chaining.chain == Chain::file_with_option_k ? 1 : 0;
    std::strcpy(menu->content.data_file, chaining.file.c_str());
    if (read_data(menu->content, menu->options, menu->content.data_file) != DataFile::loaded ||
        menu->content.entry_count[0] < 1)
        return nullptr;
    return menu;
}

// Shows every entry of a menu that chains to a menu holding a match, with its parent; how many
// such entries do not match themselves.
int show_chains(const MenuContent& content, SearchView& view, const Chains& chains,
                const MenuTree& tree) {
    int leading = 0;
    for (int l = 0; l <= content.entry_count[0]; ++l) {
        for (int k = 1; k <= content.entry_count[l]; ++k) {
            const int to = chains[l][k];
            if (to == kNoMenu || !tree.menus[to]->reach) continue;
            view.shown[l][k] = true;
            if (l != 0) view.shown[0][l] = true;
            leading += view.matched[l][k] ? 0 : 1;
        }
    }
    return leading;
}

bool leads_on(const MenuContent& content, const Chains& chains, const MenuTree& tree) {
    for (int l = 0; l <= content.entry_count[0]; ++l)
        for (int k = 1; k <= content.entry_count[l]; ++k)
            if (chains[l][k] != kNoMenu &&
                tree.menus[static_cast<std::size_t>(chains[l][k])]->reach)
                return true;
    return false;
}

}  // namespace

void read_menu_tree(const MenuContent& root, const Options& options, MenuTree& tree,
                    const std::atomic<bool>& stop) {
    tree.menus.clear();
    tree.chains.assign(1, no_chains());
    std::vector<std::string> seen{file_key(root.data_file)};
    std::vector<Chaining> found;
    SearchView root_view;
    if (!read_lines(root, options, root_view, 0, found)) return;
    std::deque<Chaining> waiting(found.begin(), found.end());
    while (!waiting.empty() && !stop && tree.menus.size() < kTreeFiles) {
        const Chaining next = waiting.front();
        waiting.pop_front();
        if (next.depth > kTreeDepth) continue;
        std::string key = file_key(next.file.c_str());
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(std::move(key));
        std::unique_ptr<TreeMenu> menu = load_chained(next, options);
        if (menu == nullptr) continue;
        const int index = static_cast<int>(tree.menus.size());
        found.clear();
        if (!read_lines(menu->content, options, menu->view, index + 1, found)) continue;
        for (Chaining& below : found) below.depth = next.depth + 1;
        waiting.insert(waiting.end(), found.begin(), found.end());
        tree.chains[next.from][next.l][next.k] = index;
        tree.chains.push_back(no_chains());
        tree.menus.push_back(std::move(menu));
    }
}

int filter_tree(const MenuContent& root, SearchView& view, MenuTree& tree, std::string_view text) {
    // A menu is found after the one that chains to it: the deepest are settled first.
    for (std::size_t m = tree.menus.size(); m-- > 0;) {
        TreeMenu& menu = *tree.menus[m];
        menu.filtered = false;
        menu.reach = leads_on(menu.content, tree.chains[m + 1], tree) ||
                     menu_matches(menu.content, menu.view, text);
    }
    return show_chains(root, view, tree.chains[0], tree);
}

void filter_tree_menu(MenuTree& tree, int m, std::string_view text) {
    TreeMenu& menu = *tree.menus[static_cast<std::size_t>(m)];
    if (menu.filtered) return;
    filter_menu(menu.content, menu.view, text);
    show_chains(menu.content, menu.view, tree.chains[static_cast<std::size_t>(m) + 1], tree);
    menu.filtered = true;
}

TreeReader::TreeReader(const MenuContent& root, const Options& options, void (*wake)())
    : root_(std::make_unique<MenuContent>(root)), options_(options) {
    thread_ = std::thread([this, wake] {
        read_menu_tree(*root_, options_, tree_, stop_);
        done_ = true;
        if (wake != nullptr) wake();
    });
}

TreeReader::~TreeReader() {
    stop_ = true;
    thread_.join();
}

MenuTree* TreeReader::tree() {
    return done_ ? &tree_ : nullptr;
}
