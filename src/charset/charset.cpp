/*
 * Moves text between CP932, Unicode and the locale's charset, one character or one string at a
 * time. Whatever depends on the locale asks `locale_charset` first, which sets the process locale
 * on its first call and keeps the answer. Converters and the character table are function-local
 * statics, built on first use and then reused. A single CP932 character becomes a code point by
 * table look-up, then is encoded directly in a UTF-8 locale or read from a ready-made
 * `Cp932CharsetTable` in another one.
 */
#include "charset/charset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>

#include "charset/cp932_table.h"
#include "host/text_converter.h"

namespace {

// A variable set to an empty string counts as not set, as it does for setlocale.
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
        // Read only after the setlocale calls, because the codeset name follows the locale in
        // force.
        return locale_codeset();
    }();
    return charset;
}

TextConverter& from_utf32_to_cp932() {
    // The target charset comes first and the source second, as in iconv_open.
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

// Low byte first, to match UTF-32LE: U+3042 gives 42 30 00 00.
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
    // One converter is kept for each charset name. Map nodes do not move when others are added, so
    // the key's characters stay valid for the converter, whatever becomes of the caller's
    // `charset`.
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
        // Just these two spellings take the direct UTF-8 path; another name goes through the
        // converters.
        return std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "utf8") == 0;
    }();
    return utf8;
}

char32_t cp932_to_unicode(unsigned char lead, unsigned char trail) {
    if (trail == 0) {
        if (lead < 0x80) return lead;
        // For example B1h gives FF61h + 10h = U+FF71.
        if (lead >= 0xA1 && lead <= 0xDF) return 0xFF61 + (lead - 0xA1);  // half-width katakana
        return 0;
    }
    const int row = cp932::lead_index(lead);
    const int column = cp932::trail_index(trail);
    return row >= 0 && column >= 0 ? cp932::kToUnicode[row][column] : 0;
}

namespace {

// The CP932 code point some input methods and converters use instead of the JIS X 0208 one
// (U+301C wave dash and five more); the code point itself for all others.
char32_t cp932_equivalent(char32_t code_point) {
    // Both forms end in the same bytes: U+301C and U+FF5E each give 81 60, which reads back as
    // U+FF5E.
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
    // `out` has room for two bytes, so a longer result counts as no character.
    if (bytes.empty() || bytes.size() > 2) return 0;
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): bytes and their count, no string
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
        // U+3042 gives E3 81 82: the top four bits, then two groups of six.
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
    // A failed conversion may leave something in `out`; clearing it keeps the promise that empty
    // means no form.
    if (!from_utf32_to_locale().convert(utf32_bytes(code_point), out)) out.clear();
    return out;
}

int locale_width(char32_t code_point) {
    // Called for its effect: wcwidth reads the tables of the current LC_CTYPE, so the locale must
    // be set first.
    locale_charset();
    return wcwidth(static_cast<wchar_t>(code_point));
}

bool cp932_to_locale(std::string_view text, std::string& out) {
    return from_cp932_to_locale().convert(text, out);
}

namespace {

constexpr int kSingleBytes = 256;

// A character's place in a table of every single byte, then every lead and trail byte pair.
int table_index(unsigned char lead, unsigned char trail) {
    // Single bytes take places 0 to 255; the pair at row 1, column 2 takes 256 + kTrails + 2.
    if (trail == 0) return lead;
    const int row = cp932::lead_index(lead);
    const int column = cp932::trail_index(trail);
    return row >= 0 && column >= 0 ? kSingleBytes + row * cp932::kTrails + column : -1;
}

const Cp932CharsetTable& locale_table() {
    static const Cp932CharsetTable table(locale_charset());
    return table;
}

}  // namespace

Cp932CharsetTable::Cp932CharsetTable(const char* charset) {
    TextConverter converter(charset, "UTF-32LE");
    std::string text;
    const auto add = [&](unsigned char lead, unsigned char trail) {
        // The start is recorded even when nothing is appended, so a character without a form keeps
        // its place with an empty range.
        starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        const char32_t code_point = cp932_to_unicode(lead, trail);
        if (code_point != 0 && converter.convert(utf32_bytes(code_point), text)) bytes_ += text;
    };
    // In the order of table_index.
    for (int lead = 0; lead < kSingleBytes; ++lead) add(static_cast<unsigned char>(lead), 0);
    // Leads and trails must come in ascending order with the others skipped, or the places drift
    // from those `table_index` computes.
    for (int lead = 0; lead < kSingleBytes; ++lead) {
        if (cp932::lead_index(static_cast<unsigned char>(lead)) < 0) continue;
        for (int trail = 1; trail < kSingleBytes; ++trail)
            if (cp932::trail_index(static_cast<unsigned char>(trail)) >= 0)
                add(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
    }
    // This extra entry ends the last character, so `text` can read index + 1 for every place.
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

std::string_view Cp932CharsetTable::text(unsigned char lead, unsigned char trail) const {
    const int index = table_index(lead, trail);
    if (index < 0) return {};
    const std::uint32_t start = starts_[static_cast<std::size_t>(index)];
    // The view points into `bytes_` and must not outlive the table. Starts of 300 and 302 give the
    // two bytes from 300.
    return std::string_view(bytes_).substr(start,
                                           starts_[static_cast<std::size_t>(index) + 1] - start);
}

std::string cp932_char_to_locale(unsigned char lead, unsigned char trail) {
    if (!locale_is_utf8()) return std::string(locale_table().text(lead, trail));
    std::string out;
    // Zero also stands for the NUL byte, which therefore comes out empty, as it does from the
    // table.
    if (const char32_t code_point = cp932_to_unicode(lead, trail); code_point != 0)
        append_utf8(out, code_point);
    return out;
}

void prepare_cp932_char_to_locale() {
    // The call is made only to build the static table; the UTF-8 path uses none.
    if (!locale_is_utf8()) locale_table();
}
