#include "lineedit/fields.h"

#include <cstring>

namespace {

bool is_blank(const char* field) {
    return field[0] == ' ' && field[1] == '\0';
}

}  // namespace

bool split_fields(const char* line, FieldRows& ff, int& m_l) {
    // Checked whole before anything is stored, so that a refused line leaves the fields alone.
    const char* starts[kFields];
    std::size_t lengths[kFields];
    int count = 0;
    const char* rest = line;
    for (;;) {
        const char* blank = std::strchr(rest, ' ');
        std::size_t length = blank ? static_cast<std::size_t>(blank - rest) : std::strlen(rest);
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a search within the field, no copy
        const char* line_end = static_cast<const char*>(std::memchr(rest, '\n', length));
        std::size_t shown = line_end ? static_cast<std::size_t>(line_end - rest) : length;
        if (count == kFields) {
            // Blanks before the line end leave an empty last field, which the join drops
            // again: it is no word, and a full line may have one.
            if (!blank && shown == 0) break;
            return false;
        }
        if (shown > kFieldMaxLength) return false;
        starts[count] = rest;
        lengths[count] = shown;
        ++count;
        if (!blank) break;
        rest = blank;
        while (*rest == ' ') ++rest;
    }
    for (int k = 0; k < count; ++k) {
        std::memcpy(ff[k], starts[k], lengths[k]);
        ff[k][lengths[k]] = '\0';
    }
    m_l = count;
    return true;
}

int join_fields(const FieldRows& ff, int m_l, char (&out)[kJoinedSize]) {
    int length = 0;
    auto append = [&](const char* text) {
        std::size_t n = std::strlen(text);
        std::memcpy(out + length, text, n);
        length += static_cast<int>(n);
    };
    append(ff[0]);
    for (int k = 1; k < m_l; ++k) {
        if (is_blank(ff[k])) continue;
        append(" ");
        append(ff[k]);
    }
    while (length > 0 && out[length - 1] == ' ') --length;
    out[length++] = '\n';
    out[length] = '\0';
    return length;
}

bool joined_fits(const FieldRows& ff, int m_l, std::size_t size) {
    char joined[kJoinedSize];
    return static_cast<std::size_t>(join_fields(ff, m_l, joined)) < size;
}
