// Labels and commands written with the characters a search word found marked.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The bright half of the colour, or the dim half of a bright one: a mark on every theme that
// keeps the colour's background, the bar's too.
int marked_colour(int colour);
// The bytes of the Shift-JIS `text` that fit `room` columns, a double-byte character whole.
std::size_t fitting(std::string_view text, int room);
// Shift-JIS text at the console cursor in `colour`, the characters a word found in the marked
// colour; at most `room` bytes, a double-byte character whole.
void write_marked(std::string_view text, const std::vector<bool>& marked, int colour, int room);
