// Text as the search compares it: one form for what users take to be the same characters.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 `text` with ASCII letters in lower case, full-width ASCII and the ideographic space
// in their half-width forms, half-width katakana (a voiced mark joined to its kana) in their
// full-width forms, and hiragana as katakana. A byte that begins no character is left out.
std::string fold_for_search(std::string_view text);

// One character as fold_for_search folds it, apart from a voiced mark that follows it.
char32_t fold_character(char32_t c);
// A half-width voiced or semi-voiced `mark` after the folded `kana`, joined to it as
// fold_for_search joins them: true, with `kana` its voiced form.
bool join_voiced_mark(char32_t mark, char32_t& kana);

// Takes the next character of `text` that is valid UTF-8 off its front, passing over the bytes
// that begin none; its length in bytes, 0 when the text ran out.
int take_valid_utf8(std::string_view& text, char32_t& c);
