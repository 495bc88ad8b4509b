// The main loop: mouse set-up, selection, chaining to other data files, output and exit.
#pragma once

#include "menu/model.h"

// The data file that a chosen line names after its first "?": "?%path" the path, "??" the
// command-line file, "?name" the name in chain_dir; the text from the line is cut at its first
// blank or line end. Fills `file` unless the result is none.
enum class Chain {
    none,                // the line has no "?", or the name does not fit in data_file
    file,                // the file, its parents to be chosen as usual (no_parent_choice 0)
    file_with_option_k,  // a "k" follows the name: the file, as with option k (no_parent_choice 1)
};
Chain chained_file(const Menu& menu, const char* line, char (&file)[kPathSize]);

// The second half of main, after start-up: never returns.
[[noreturn]] void main_loop(Menu& menu);
