#include "charset/charset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>

#include "host/text_converter.h"

namespace {

bool chosen(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

const char* locale_charset() {
    static const char* charset = [] {
        std::setlocale(LC_ALL, "");
        // No locale chosen at all: a menu of Japanese text would show nothing but replacements,
        // so the terminal is taken for the UTF-8 one it nearly always is. A locale chosen
        // (LANG=C too) is followed as it is.
        if (!chosen("LC_ALL") && !chosen("LC_CTYPE") && !chosen("LANG"))
            std::setlocale(LC_CTYPE, "C.UTF-8");
        return locale_codeset();
    }();
    return charset;
}

TextConverter& from_cp932_to_utf32() {
    static TextConverter converter("UTF-32LE", "CP932");
    return converter;
}
TextConverter& from_utf32_to_cp932() {
    static TextConverter converter("CP932", "UTF-32LE");
    return converter;
}
TextConverter& from_utf32_to_locale() {
    static TextConverter converter(locale_charset(), "UTF-32LE");
    return converter;
}
TextConverter& from_cp932_to_locale() {
    static TextConverter converter(locale_charset(), "CP932");
    return converter;
}

std::string utf32_bytes(char32_t code_point) {
    std::string bytes(4, '\0');
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>((code_point >> (8 * k)) & 0xFF);
    return bytes;
}

}  // namespace

const char* locale_charset_name() {
    return locale_charset();
}

int first_character(const char* charset, std::string_view bytes, char32_t& code_point) {
    static std::map<std::string, std::unique_ptr<TextConverter>> converters;
    auto& converter = converters[charset];
    if (!converter) {
        // The map owns the name the converter keeps.
        const std::string& name = converters.find(charset)->first;
        converter = std::make_unique<TextConverter>("UTF-32LE", name.c_str());
    }
    return converter->first_character(bytes, code_point);
}

bool locale_is_utf8() {
    static const bool utf8 = [] {
        const char* charset = locale_charset();
        return std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "utf8") == 0;
    }();
    return utf8;
}

char32_t cp932_to_unicode(unsigned char lead, unsigned char trail) {
    char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string out;
    if (!from_cp932_to_utf32().convert(std::string_view(bytes, trail ? 2 : 1), out)) return 0;
    if (out.size() != 4) return 0;
    char32_t code_point = 0;
    for (int k = 3; k >= 0; --k)
        code_point = (code_point << 8) | static_cast<unsigned char>(out[k]);
    return code_point;
}

namespace {

// The CP932 code point some input methods and converters use instead of the JIS X 0208 one
// (U+301C wave dash and five more); the code point itself for all others.
char32_t cp932_equivalent(char32_t code_point) {
    switch (code_point) {
        case 0x301C:
            return 0xFF5E;  // wave dash
        case 0x2016:
            return 0x2225;  // double vertical line
        case 0x2212:
            return 0xFF0D;  // minus sign
        case 0x00A2:
            return 0xFFE0;  // cent sign
        case 0x00A3:
            return 0xFFE1;  // pound sign
        case 0x00AC:
            return 0xFFE2;  // not sign
        default:
            return code_point;
    }
}

}  // namespace

int unicode_to_cp932(char32_t code_point, unsigned char* out) {
    if (code_point == 0 || code_point > 0x10FFFF) return 0;
    std::string bytes;
    if (!from_utf32_to_cp932().convert(utf32_bytes(cp932_equivalent(code_point)), bytes)) return 0;
    if (bytes.empty() || bytes.size() > 2) return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string unicode_to_locale(char32_t code_point) {
    std::string out;
    if (locale_is_utf8()) {
        append_utf8(out, code_point);
        return out;
    }
    if (!from_utf32_to_locale().convert(utf32_bytes(code_point), out)) out.clear();
    return out;
}

int locale_width(char32_t code_point) {
    locale_charset();
    return wcwidth(static_cast<wchar_t>(code_point));
}

bool cp932_to_locale(std::string_view text, std::string& out) {
    return from_cp932_to_locale().convert(text, out);
}
