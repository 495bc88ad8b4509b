// The output line of the chosen entry.
#pragma once

#include <string>

#include "menu/model.h"

// The prefix "lev/rc " at its longest, two ints in decimal, NUL included.
inline constexpr int kPrefixSize = 2 * 11 + 2 + 1;

// How out_s ended.
enum class Output {
    written,            // the line reached standard output
    write_failed,       // the line could not be written; the reason is shown
    data_file_changed,  // the data file no longer holds the lines the menu shows: nothing was
                        // shown or written
};

// Builds the output line of entry b of list a in ret_s (holding the prefix on entry) from the
// data file's own bytes, asks for every substitution marker and writes the line to standard
// output. The line grows as it must: every choice asked for adds at most one choice's bytes,
// and nothing of a command is ever cut. The data file is checked before anything is shown.
Output out_s(const Menu& menu, const char* fn, int a, int b, std::string& ret_s);
