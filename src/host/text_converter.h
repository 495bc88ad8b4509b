// iconv: text from one charset into another, and the locale's charset.
#pragma once

#include <string>
#include <string_view>

// The charset of the locale set for LC_CTYPE (nl_langinfo's name).
const char* locale_codeset();

// One conversion descriptor, opened on first use and kept for as long as the converter lives.
class TextConverter {
  public:
    // The names must stay valid for as long as the converter lives.
    TextConverter(const char* to, const char* from) : to_(to), from_(from) {}
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;
    ~TextConverter();
    // Converts all of `in`; false on any byte it cannot convert.
    bool convert(std::string_view in, std::string& out);
    // The first character of `in` (this converter gives UTF-32LE): the bytes it takes, 0 when
    // `in` ends inside it, -1 when `in` starts with a byte that begins no character.
    int first_character(std::string_view in, char32_t& code_point);

  private:
    bool open();

    const char* to_;
    const char* from_;
    bool opened_ = false;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's own (iconv_t)-1, the converter not open
    void* cd_ = reinterpret_cast<void*>(-1);  // an iconv_t
};
