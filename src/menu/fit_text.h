// Storing text in the model's fixed buffers: cut to fit, never inside a double-byte character.
#pragma once

#include <cstddef>

// Copies the first `length` bytes of `text` (a part of a NUL-terminated string) into `dest` of
// `size` bytes, cut where needed at a character boundary. A cut text that ended with a line end
// keeps it, so that a stored line stays a line.
void fit_text(char* dest, int size, const char* text, int length);

template <std::size_t N>
void fit_text(char (&dest)[N], const char* text, int length) {
    fit_text(dest, static_cast<int>(N), text, length);
}
