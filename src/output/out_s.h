// The output line of the chosen entry.
#pragma once

#include <cstdint>

#include "menu/model.h"

// The prefix "lev/rc " at its longest, two ints in decimal, NUL included.
inline constexpr int kPrefixSize = 2 * 11 + 2 + 1;

// The longest output line the inputs allow, NUL included. Entry lines are re-read whole, as the
// loader files them (a longer line comes in pieces of kLoaderLineSize - 1 bytes, each an item),
// so nothing of a command is ever cut: the prefix, the parent's line and a blank, the child's
// line without its "/", a blank and the suffix. Each set then turns every two bytes into a choice
// of at most ten, and a marker cut short by the line's end turns one byte into ten.
constexpr std::int32_t output_line_bound() {
    std::int32_t length =
        (kPrefixSize - 1) + (kLoaderLineSize - 1) + 1 + (kLoaderLineSize - 2) + 1 + (kLineSize - 1);
    constexpr std::int32_t kGrowth = (kWordSize - 1) / 2;
    for (int set = 0; set < kSets; ++set) length = kGrowth * length + kGrowth;
    return length + 1;
}
inline constexpr std::int32_t kOutLineSize = output_line_bound();

// The first place in `text` where `mark` stands at the start of a character, or nullptr: a byte
// that is the trail byte of a kanji (表 is 95h 5Ch) is never a mark.
const char* find_mark(const char* text, const char* mark);

// What out_s returns when the data file no longer holds the content the menu was loaded from.
inline constexpr int kDataFileChanged = 1;

// Builds the output line of entry b of list a in ret_s (kOutLineSize bytes, holding the prefix
// on entry), asks for every substitution marker and writes the line to standard output.
// 0; -1 when the line cannot be written; kDataFileChanged, before anything is shown or written,
// when the data file fn no longer holds the lines the menu shows.
int out_s(const char* fn, int a, int b, char* ret_s);
