// What a search text leaves of the menu: every item's line as the search compares it, and
// which items match and which are shown.
#pragma once

#include <string>
#include <string_view>

#include "menu/model.h"

struct SearchLine {
    std::string text;    // the item's line in UTF-8, label and command, without a child's "/"
    std::string folded;  // the same as fold_for_search gives it
};

struct SearchView {
    SearchLine line[kLists][kLists];
    bool matched[kLists][kLists] = {};
    // A parent is shown when it or a child matches; a child when it matches, or, when none of
    // its list does, when its parent matches.
    bool shown[kLists][kLists] = {};
    int matches = 0;  // items that match
};

// Reads the line of every item from the data file; false when the file no longer holds the
// lines the menu shows.
bool read_search_lines(const MenuContent& content, SearchView& view);

// Matches every item against the Shift-JIS `text`: each blank-separated word must be found in
// the line, in any order; an ASCII word of three letters or more also through its romaji
// readings.
void filter_menu(const MenuContent& content, SearchView& view, std::string_view text);

// The first shown entry of list `l` at or after `from`, round the end of the list; 0 for none.
int first_shown(const MenuContent& content, const SearchView& view, int l, int from);
// The shown entry of list `l` `step` (1 or -1) entries from `from`, round the end of the list.
int next_shown(const MenuContent& content, const SearchView& view, int l, int from, int step);
// True when list `l` has a shown entry.
bool any_shown(const MenuContent& content, const SearchView& view, int l);
