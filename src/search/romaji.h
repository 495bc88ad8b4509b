// Romaji matching: an ASCII word matched against the Japanese readings of a dictionary, which
// is loaded on a thread of its own so that no key waits for it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Where the dictionary is looked for: $ZEL_MIGEMO_DICT when set, else Debian's place.
inline constexpr const char* kDebianMigemoDictionary = "/usr/share/cmigemo/utf-8/migemo-dict";

// The installed C/Migemo and PCRE2, opened by the loading thread.
struct RomajiLibraryNames {
    const char* migemo;
    const char* pcre2;
};
inline constexpr RomajiLibraryNames kRomajiLibraries = {"libmigemo.so.1", "libpcre2-8.so.0"};
// Opens the libraries and takes the functions the readings use from them; false, with the
// loader's words for what is missing in `failure` and the functions taken before kept, when
// one is missing.
bool open_romaji_libraries(const RomajiLibraryNames& names, std::string& failure);

// Starts loading the dictionary, the first time only. `loaded` is then called from the loading
// thread once it is there, so that a wait for input can end and the text be matched again.
void romaji_start_loading(void (*loaded)());
// True once the dictionary is loaded; false while it loads and when there is none.
bool romaji_ready();
// True once the loading has ended, with a dictionary or without one.
bool romaji_settled();

// The readings of an ASCII `word` as one pattern, kept for the next call with the same word;
// nullptr without a dictionary, or when the pattern cannot be used (the word is then matched
// plainly).
struct RomajiPattern;
std::shared_ptr<const RomajiPattern> romaji_pattern(std::string_view word);
// True when the UTF-8 `text` holds one of the pattern's readings, case-insensitively; the
// first of them is at bytes [`begin`, `end`).
bool romaji_find(const RomajiPattern& pattern, std::string_view text, std::size_t& begin,
                 std::size_t& end);
