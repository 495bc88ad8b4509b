// The data file a chosen line chains to.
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
Chain chained_file(const Options& options, TextEncoding encoding, const char* line,
                   char (&file)[kPathSize]);
inline Chain chained_file(const Menu& menu, const char* line, char (&file)[kPathSize]) {
    return chained_file(menu.options, menu.content.encoding, line, file);
}

// A pattern that matches a file, or a file that cannot be read, is no data file to load: the
// line is then the command, as for a name that matches nothing.
bool data_file_readable(const char* path);
