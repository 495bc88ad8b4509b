// The menu model: the loaded menu, the options and the cursor, with the sizes the data file
// format assumes.
#pragma once

#include <array>
#include <cstdint>

#include "charset/text_encoding.h"
#include "console/dos_file.h"

inline constexpr int kLists = 30;      // rows of the 30 x 30 tables: list 0 and parents 1-29
inline constexpr int kLabelSize = 42;  // a label of at most 41 bytes
inline constexpr int kTitleLines = 3;  // title and end-title lines kept
inline constexpr int kTitleSize = 42;  // a title line of at most 41 bytes with its line end
inline constexpr int kSets = 5;        // substitution sets
inline constexpr int kSetWords = 15;   // marker + 14 choices
inline constexpr int kWordSize = 11;   // a marker or choice of at most 10 bytes
inline constexpr int kLineSize = 512;  // lines re-read from the data file, paths built from it
inline constexpr int kLoaderLineSize = 1024;
inline constexpr int kPathSize = 256;

// The texts of the model are measured in their Shift-JIS form; where the model keeps a text as
// the file holds it, a UTF-8 file needs this much room for a form of `form_size` bytes.
constexpr int file_text_size(int form_size) {
    return kUtf8Growth * (form_size - 1) + 1;
}
inline constexpr int kFileWordSize = file_text_size(kWordSize);
inline constexpr int kFileLineSize = file_text_size(kLineSize);
inline constexpr int kFileLoaderLineSize = file_text_size(kLoaderLineSize);

// Which content of the data file the model was loaded from: every read by position and every
// rewrite first makes sure that the file still holds it.
struct LoadedContent {
    bool present = false;
    FileIdentity identity;   // as the load opened the file
    std::uint64_t hash = 0;  // of every byte, read to the end
    std::int64_t length = 0;
};

// The loaded menu: what the data file held when it was loaded last, and which file that was.
// Every load rebuilds the entries, titles, sets and suffix.
struct MenuContent {
    char data_file[kPathSize] = {};  // the file in use: every load, re-read and rewrite is of it
    LoadedContent loaded;
    TextEncoding encoding = TextEncoding::shift_jis;
    bool reloaded_note = false;  // the file had changed and was loaded again: shown until a key
    // Notes of a load, shown with it until a key: the suffix line is longer than a line the
    // loader takes whole; the copy a rewrite in place keeps was left by one that was cut off
    // (its name and the data file's, in their directory; empty: none; the data file's name
    // empty too when another file there has the same temporary name, whose copy it may be).
    bool suffix_note = false;
    char left_behind[kPathSize] = {};
    char left_behind_of[kPathSize] = {};
    int dropped_items = 0;      // behind the limits of entries and lists: not shown
    bool dropped_note = false;  // the menu's first screen says so, until a key

    char item[kLists][kLists][kLabelSize] = {};
    std::int32_t line_pos[kLists][kLists] = {};   // i_fp: byte offset of each entry's line
    std::int32_t piece_end[kLists][kLists] = {};  // and of the end of its piece of that line
    // The last line filed under each parent, [start, end): its own, its copy line or its last
    // child's.
    std::int32_t last_line_pos[kLists] = {};
    std::int32_t last_line_end[kLists] = {};
    std::uint64_t line_hash[kLists][kLists] = {};  // of each entry's line as the loader read it
    int entry_count[kLists] = {};                  // l_max: of each list
    char title[kTitleLines][kTitleSize] = {};
    int title_count = 0;                           // titles
    char end_title[kTitleLines][kTitleSize] = {};  // e_title
    int end_title_count = 0;                       // endtitles
    // The substitution sets: marker and choices, and how many choices each set has.
    char set_words[kSets][kSetWords][kWordSize] = {};  // exc_i: Shift-JIS form, for the dialog
    char set_file_words[kSets][kSetWords][kFileWordSize] = {};  // the same as the file holds them
    int set_choices[kSets] = {};                                // exc_cc
    int set_count = 0;                                          // exc_c
    // add_com: as the file holds it, kept as whole as an item's line: at most 1022 bytes of
    // form, the loader's piece less the "!".
    char suffix_line[kFileLoaderLineSize] = {};
    int most_children = 0;  // max_i: of any list any load stored; never lowered
};

// The settings: the command line's options, some changed by chaining.
struct Options {
    char command_line_file[kPathSize] = {};  // old_file
    char chain_dir[kLineSize] = {};          // d_dir: put before a chained file's name
    char title_replacement[50] = {};         // r_title: put in place of a title's "$"
    char editor_command[256] = {};           // editer
    int normal_colour = 6;                   // c_normal: titles and headings
    int highlight_colour = 7;                // c_hight: the bar
    int low_colour = 3;                      // c_low: the other items
    int entry_limit = 21;  // max_item: entries are numbered below it, in every list
    int list_limit = 21;   // low_max: the lists whose counts a reload clears
    int mouse_step_x = 0;  // m_c_x
    int mouse_step_y = 0;  // m_c_y
    int c_pos = 1;
    int parent_line_first = 0;  // w_f: a child's output starts with its parent's line
    int no_parent_choice = 0;   // oya_f: choosing a parent does not end the run
};

// Where the selection stands: the list shown, the entry in it and the one before.
struct Cursor {
    int lev = 0;
    int i = 0;
    int pi = 0;
};

// Choices still to be made after the one the selection returned, one a chaining: what a search
// of the chained menus found, chosen as the user would by hand. Each step's label is the one the
// search showed; a menu that no longer holds it there ends the route.
inline constexpr int kRouteSteps = 5;
struct RouteStep {
    int lev = 0;
    int i = 0;
    char label[kLabelSize] = {};
};
struct Route {
    std::array<RouteStep, kRouteSteps> steps{};
    int count = 0;
    int next = 0;
};

// The model of a run, owned by main and passed to what reads or changes it.
struct Menu {
    MenuContent content;
    Options options;
    Cursor cursor;
    Route route;
};

// The reload protocol: what a caller clears before calling read_data again.
void clear_for_reload(MenuContent& content, const Options& options);
