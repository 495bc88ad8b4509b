// What a search text leaves of the menu: every item's line as the search compares it, and
// which items match and which are shown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menu/model.h"

struct RomajiPattern;

// Where a reading of the dictionary lies in a line's UTF-8 text: bytes [begin, end).
struct Reading {
    std::size_t begin, end;
};

struct SearchLine {
    std::string text;    // the item's line in UTF-8, label and command, without a child's "/"
    std::string folded;  // the same as fold_for_search gives it
    // The first reading of each word that the last match found through the dictionary alone.
    std::vector<Reading> readings;
};

// One blank-separated word of the search text.
struct SearchWord {
    std::string folded;
    std::shared_ptr<const RomajiPattern> romaji;  // its readings, when the dictionary gave them
};

struct SearchView {
    SearchLine line[kLists][kLists];
    bool matched[kLists][kLists] = {};
    // A parent is shown when it or a child matches; a child when it matches, or, when none of
    // its list does, when its parent matches.
    bool shown[kLists][kLists] = {};
    int matches = 0;                // items that match
    std::vector<SearchWord> words;  // of the text matched last
    bool romaji_asked = false;      // one of them is a word the dictionary would read
    // The words `matched` was last worked out for, while the lines stay as they were read.
    std::vector<SearchWord> filtered_words;
    bool filtered = false;
};

// Reads the line of every item from the data file; false when the file no longer holds the
// lines the menu shows. `each_line`, when given, sees every entry's line as the file holds it.
using EachLine = std::function<void(int l, int k, const char* line)>;
bool read_search_lines(const MenuContent& content, SearchView& view,
                       const EachLine& each_line = {});

// Matches every item against the Shift-JIS `text`: each blank-separated word must be found in
// the line, in any order; an ASCII word of three letters or more also through its romaji
// readings.
void filter_menu(const MenuContent& content, SearchView& view, std::string_view text);

// True when an item of the menu matches `text` as filter_menu would match it; only the view's
// words are taken from `text`.
bool menu_matches(const MenuContent& content, SearchView& view, std::string_view text);

// The first item that itself matches, at or after entry `i` of list `lev` in the order the
// menu reads (each parent, then its children), round the end; false, and the two left as they
// are, when none does.
bool first_match(const MenuContent& content, const SearchView& view, int& lev, int& i);

// True when the Shift-JIS `text` alone holds every word of the search.
bool text_matches(const SearchView& view, std::string_view text);
// Which bytes of the Shift-JIS `text` belong to a character that a word of the search found
// there, or that lies in one of the `readings` of the line `text` was taken from at byte `from`
// of its UTF-8 form: `marked` gets one flag a byte.
void mark_matches(const SearchView& view, std::string_view text,
                  const std::vector<Reading>& readings, std::size_t from,
                  std::vector<bool>& marked);
// The command of entry `k` of list `l`: its line after the label, in Shift-JIS; `from` gets
// where it begins in the line's UTF-8 text.
std::string command_of(const SearchView& view, int l, int k, std::size_t& from);

// The first shown entry of list `l` at or after `from`, round the end of the list; 0 for none.
int first_shown(const MenuContent& content, const SearchView& view, int l, int from);
// The shown entry of list `l` `step` (1 or -1) entries from `from`, round the end of the list.
int next_shown(const MenuContent& content, const SearchView& view, int l, int from, int step);
// True when list `l` has a shown entry.
bool any_shown(const MenuContent& content, const SearchView& view, int l);
