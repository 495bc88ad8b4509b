#include "charset/argument_charset.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "charset/charset.h"

namespace {

bool same_letter(char one, char other) {
    return std::tolower(static_cast<unsigned char>(one)) ==
           std::tolower(static_cast<unsigned char>(other));
}

// A locale whose charset is Shift-JIS already: its bytes are the menu's bytes.
bool locale_is_shift_jis(const char* charset) {
    for (const char* name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"})
        if (std::ranges::equal(std::string_view(charset), std::string_view(name), same_letter))
            return true;
    return false;
}

}  // namespace

std::string argument_to_cp932(std::string_view text) {
    const char* charset = locale_charset_name();
    if (locale_is_shift_jis(charset)) return std::string(text);
    std::string out;
    while (!text.empty()) {
        char32_t code_point = 0;
        const int used = first_character(charset, text, code_point);
        if (used <= 0) {
            // No character begins here, or the text ends inside one: the byte stays as it is.
            out += text.front();
            text.remove_prefix(1);
            continue;
        }
        unsigned char bytes[2];
        const int count = unicode_to_cp932(code_point, bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
        text.remove_prefix(static_cast<std::size_t>(used));
    }
    return out;
}
