// A line from a data file as a terminal may show it: no byte of it can drive the terminal.
#pragma once

#include <string>
#include <string_view>

#include "charset/text_encoding.h"

// `line` with each control character written visibly as \xHH, one for each of its bytes (an
// ESC as \x1b, a tab as \x09): C0 but the line end, DEL, and C1. In a UTF-8 text C1 is the
// two-byte U+0080..U+009F; in a Shift-JIS text 80h-9Fh are lead bytes, and only such a byte
// that begins no character is escaped, as is one in a UTF-8 text. Every other byte stays.
std::string with_visible_controls(std::string_view line, TextEncoding encoding);
