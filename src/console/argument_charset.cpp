#include "console/argument_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <cstring>

#include "console/charset.h"

namespace {

// A locale whose charset is Shift-JIS already: its bytes are the menu's bytes.
bool locale_is_shift_jis(const char* charset) {
    for (const char* name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"})
        if (strcasecmp(charset, name) == 0) return true;
    return false;
}

char32_t code_point_of(const char* utf32le) {
    char32_t code_point = 0;
    for (int k = 3; k >= 0; --k)
        code_point = (code_point << 8) | static_cast<unsigned char>(utf32le[k]);
    return code_point;
}

void append_cp932(std::string& out, char32_t code_point) {
    unsigned char bytes[2];
    int count = unicode_to_cp932(code_point, bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
}

}  // namespace

std::string argument_to_cp932(std::string_view text) {
    locale_is_utf8();  // sets the program's locale from the environment
    const char* charset = nl_langinfo(CODESET);
    if (locale_is_shift_jis(charset)) return std::string(text);
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string out;
    char* source = const_cast<char*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        // One character at a time, so that a byte the charset refuses is kept in its place.
        char utf32[4];
        char* target = utf32;
        std::size_t room = sizeof utf32;
        bool refused = iconv(cd, &source, &left, &target, &room) == static_cast<std::size_t>(-1);
        int error = errno;
        bool converted = target == utf32 + sizeof utf32;
        if (converted) append_cp932(out, code_point_of(utf32));
        // EILSEQ: this byte starts no character; EINVAL: the text ends inside one. Nothing
        // converted and no room either: the byte is kept, so the loop always moves on.
        if (refused && (error != E2BIG || !converted)) {
            out += *source++;
            --left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}
