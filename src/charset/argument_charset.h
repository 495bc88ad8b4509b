// Text from the command line, typed in the terminal's charset, as the Shift-JIS the menu holds.
#pragma once

#include <string>
#include <string_view>

// `text` in the locale's charset as CP932: a character CP932 cannot hold is dropped, and a byte
// that is no character of the locale's charset is kept as it is, so that an argument already
// written in Shift-JIS comes through unchanged.
std::string argument_to_cp932(std::string_view text);
