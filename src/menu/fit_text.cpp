#include "menu/fit_text.h"

#include <cstring>

#include "console/conio.h"

void fit_text(char* dest, int size, const char* text, int length) {
    if (size < 1) return;
    bool line_end = length > 0 && text[length - 1] == '\n';
    int room = size - 1;
    if (length <= room) {
        std::memcpy(dest, text, length);
        dest[length] = '\0';
        return;
    }
    line_end = line_end && room > 0;
    if (line_end) --room;
    int kept = room;
    // A lead byte as the last byte kept would lose its second byte.
    if (kept > 0 && nthctype(text, kept - 1) == 1) --kept;
    std::memcpy(dest, text, kept);
    if (line_end) dest[kept++] = '\n';
    dest[kept] = '\0';
}
