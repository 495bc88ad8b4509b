// zel's own texts in the user's language: the English text looked up in GNU gettext's catalogue
// "zel" for the message locale, the English itself where no catalogue has it.
#pragma once

#include <string>

// Marks an English text for the catalogue where it is written down ahead of its use (a table, a
// constant); the use translates it.
constexpr const char* text_id(const char* english) {
    return english;
}

// Where the catalogues are looked up (<directory>/<language>/LC_MESSAGES/zel.mo); until it is
// called, the C library's own place.
void set_catalogue_directory(const char* directory);

// The text as the DOS screen holds it: the translation in CP932, or the English when there is
// none or CP932 cannot hold it. It lives as long as the program.
const char* screen_text(const char* english);
// The text as a message writes it: the translation in the locale's charset, or the English when
// there is none or the charset cannot hold it.
std::string message_text(const char* english);
// The C library's words for `error` in the language of zel's own texts, in the locale's charset:
// its translation where zel's texts are in the same language, its English (the C locale's)
// otherwise, so that a message never mixes two languages.
std::string system_reason(int error);
