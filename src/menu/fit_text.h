// Storing text in the model's fixed buffers: cut to fit, never inside a character, measured in
// the text's Shift-JIS form whatever the file's encoding.
#pragma once

#include <cstddef>

#include "charset/text_encoding.h"

// The first of `length` bytes of `text` whose Shift-JIS form fits `room` bytes, never part of
// a character.
int fitting_length(const char* text, int length, int room, TextEncoding encoding);

// Copies the first `length` bytes of `text` (a part of a NUL-terminated string) into `dest`,
// cut where needed at a character boundary so that its Shift-JIS form fits `size` bytes with
// the NUL (`dest` holds file_text_size(size) bytes for UTF-8). A cut text that ended with a
// line end keeps it, so that a stored line stays a line.
void fit_text(char* dest, int size, const char* text, int length,
              TextEncoding encoding = TextEncoding::shift_jis);

template <std::size_t N>
void fit_text(char (&dest)[N], const char* text, int length) {
    fit_text(dest, static_cast<int>(N), text, length);
}
