// Text as the search compares it: one form for what users take to be the same characters.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 `text` with ASCII letters in lower case, full-width ASCII and the ideographic space
// in their half-width forms, half-width katakana (a voiced mark joined to its kana) in their
// full-width forms, and hiragana as katakana. A byte that begins no character is left out.
std::string fold_for_search(std::string_view text);

// Takes the next character of `text` that is valid UTF-8 off its front, passing over the bytes
// that begin none; its length in bytes, 0 when the text ran out.
int take_valid_utf8(std::string_view& text, char32_t& c);
