// The menu data file loader, and the checks that the file still holds what it loaded.
#pragma once

#include "menu/model.h"

class TextFile;

// How read_data ended.
enum class DataFile {
    loaded,   // the model holds the file's entries: entry_count[0] parents
    missing,  // the file cannot be opened; the reason is on standard error
};

// Loads the data file at `fn` into `content`; a file without a child line clears the options'
// no_parent_choice.
DataFile read_data(MenuContent& content, Options& options, const char* fn);

// The message for a data file that cannot be opened, with the reason the last open set in
// errno: "zel: <fn>: <reason>" on standard error.
void report_missing_data_file(const char* fn);

// Opens the data file `fn` for reads by position; false when it no longer holds the content the
// model was loaded from (changed in place, replaced, truncated or removed).
bool open_loaded_data(const MenuContent& content, const char* fn, TextFile& file);
// The line of entry (lev, i) as the loader read it, in the file's own encoding, into `buf`;
// false when the file now holds another line there.
bool read_loaded_line(const MenuContent& content, TextFile& file, int lev, int i,
                      char (&buf)[kFileLoaderLineSize]);
// Parent p is the last the limit allows, and the loader read none of its children: the child
// lines that follow it in the file, up to the next parent line, are noted as its own
// (last_line_pos, last_line_end), so that a child added on it goes behind them. Nothing when the
// file has changed.
void note_children_behind_the_limit(MenuContent& content, int p);
// The file changed behind the model's back: it is loaded again as it is now, and the menu
// screen says so until the next key.
void reload_changed_data(MenuContent& content, Options& options);
