// The output line of the chosen entry.
#pragma once

#include <string>

#include "menu/model.h"

// The prefix "lev/rc " at its longest, two ints in decimal, NUL included.
inline constexpr int kPrefixSize = 2 * 11 + 2 + 1;

// The first place in `text` where `mark` stands at the start of a character of `encoding`, or
// nullptr: a byte inside a character (表 is 95h 5Ch) is never a mark.
const char* find_mark(const char* text, const char* mark, TextEncoding encoding);

// What out_s returns when the data file no longer holds the content the menu was loaded from.
inline constexpr int kDataFileChanged = 1;

// Builds the output line of entry b of list a in ret_s (holding the prefix on entry) from the
// data file's own bytes, asks for every substitution marker and writes the line to standard
// output. The line grows as it must: every choice asked for adds at most one choice's bytes,
// and nothing of a command is ever cut. 0; -1 when the line cannot be written;
// kDataFileChanged, before anything is shown or written, when the data file fn no longer holds
// the lines the menu shows.
int out_s(const char* fn, int a, int b, std::string& ret_s);
