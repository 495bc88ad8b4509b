// Text as a terminal may show it: no byte of a data file's line, or of a name in a message,
// can drive the terminal.
#pragma once

#include <string>
#include <string_view>

#include "charset/text_encoding.h"

// `line` with each control character written visibly as \xHH, one for each of its bytes (an
// ESC as \x1b, a tab as \x09): C0 but the line end, DEL, and C1. In a UTF-8 text C1 is the
// two-byte U+0080..U+009F; in a Shift-JIS text 80h-9Fh are lead bytes, and only such a byte
// that begins no character is escaped, as is one in a UTF-8 text. Every other byte stays.
std::string with_visible_controls(std::string_view line, TextEncoding encoding);

// A name (a path, an argument, a variable's value) for a message, as GNU tools quote file names
// in shell-escape style: unchanged when it holds no control character; otherwise quoted whole,
// every control byte (C0 and the line end, DEL, C1 raw or as UTF-8) in $'...' escapes, so that
// the message shows it and a shell can take the name back:
// '/tmp/'$'\033'']0;x'$'\a''.dat'.
std::string quoted_name(std::string_view name);

// `word` as one word of a shell command, whatever it holds: in single quotes, a quote inside
// closed, escaped and opened again ('it'\''s').
std::string shell_word(std::string_view word);
