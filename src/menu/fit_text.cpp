/*
 * Measures how much of a text fits in Shift-JIS form, then copies that much and ends it with a
 * NUL.
 */
#include "menu/fit_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/conio.h"

int fitting_length(const char* text, int length, int room, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) {
        int used = 0;
        // With no output buffer this only measures: used receives the number of source bytes that
        // fit.
        shift_jis_form(std::string_view(text, static_cast<std::size_t>(length)), nullptr, room,
                       used);
        return used;
    }
    if (length <= room) return length;
    int kept = std::max(room, 0);
    // A lead byte as the last byte kept would lose its second byte.
    if (kept > 0 && nthctype(text, kept - 1) == 1) --kept;
    return kept;
}

void fit_text(char* dest, int size, const char* text, int length, TextEncoding encoding) {
    if (size < 1) return;
    const int room = size - 1;
    int kept = fitting_length(text, length, room, encoding);
    const bool line_end = kept < length && text[length - 1] == '\n' && room > 0;
    // The line end needs one byte: at size 42, a 50-byte ASCII line keeps 40 bytes plus it.
    if (line_end) kept = fitting_length(text, length, room - 1, encoding);
    std::memcpy(dest, text, kept);
    if (line_end) dest[kept++] = '\n';
    dest[kept] = '\0';
}
