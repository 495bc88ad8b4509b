// Shift-JIS (CP932) and the host: the locale's charset, one character's conversions both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Sets the program's locale from the environment once, and answers whether its charset is UTF-8.
bool locale_is_utf8();

// The locale's charset (nl_langinfo's name), once the locale is set.
const char* locale_charset_name();
// The first character of `bytes` in `charset`: the bytes it takes (its code point in
// `code_point`), 0 when `bytes` end inside it, -1 when the first byte begins no character.
int first_character(const char* charset, std::string_view bytes, char32_t& code_point);

// A Shift-JIS (CP932) byte that begins a two-byte character.
constexpr bool is_shift_jis_lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// A byte that can end a two-byte character.
constexpr bool is_shift_jis_trail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The Unicode code point of a CP932 character (a single byte, or a lead and a trail byte);
// 0 when the bytes form no character.
char32_t cp932_to_unicode(unsigned char lead, unsigned char trail = 0);
// The CP932 bytes of a code point into `out` (room for 2); their count, 0 when CP932 has none.
// The JIS-style code points some input methods send are taken for their CP932 characters.
int unicode_to_cp932(char32_t code_point, unsigned char* out);

// A code point in the locale's charset; empty when the charset cannot hold it.
std::string unicode_to_locale(char32_t code_point);
// Columns a code point takes in this locale's tables (wcwidth), -1 for none.
int locale_width(char32_t code_point);

// The bytes of every CP932 character in one charset, each as unicode_to_locale gives its code
// point there, made in one pass: a screen of Japanese text then needs no conversion a character.
class Cp932CharsetTable {
  public:
    explicit Cp932CharsetTable(const char* charset);
    // A character's bytes (trail 0 for a single byte); empty when the charset cannot hold it
    // or the bytes form no character.
    std::string_view text(unsigned char lead, unsigned char trail = 0) const;

  private:
    std::vector<std::uint32_t> starts_;  // of each character's bytes, and the end of the last
    std::string bytes_;
};

// A CP932 character (trail 0 for a single byte) in the locale's charset, as unicode_to_locale
// gives its code point; empty when the charset cannot hold it or the bytes form no character.
std::string cp932_char_to_locale(unsigned char lead, unsigned char trail = 0);
// Makes what cp932_char_to_locale needs in a locale other than UTF-8 now, before the screen
// is drawn: the conversion's modules are loaded once, and never while a screen goes out.
void prepare_cp932_char_to_locale();

// Shift-JIS text in the locale's charset; false (and `out` unspecified) when it cannot hold all.
bool cp932_to_locale(std::string_view text, std::string& out);

// Appends the UTF-8 bytes of a code point.
void append_utf8(std::string& out, char32_t code_point);
