// The check a dictionary passes before C/Migemo reads it: C/Migemo takes any file for one and
// crashes on what is none (a gzipped dictionary, a binary, random bytes).
#pragma once

#include <string>
#include <string_view>

// The two forms C/Migemo reads: the dictionary itself (";;" comments, and lines of a reading
// and its words, separated by tabs) and the conversion tables beside it ("#" comments, and
// lines of a key and its value).
enum class DictionaryForm { words, table };

// Whether `text` is a dictionary of that form: UTF-8 without NUL or another control but the tab
// and the line end (LF, or CR LF), every line empty, a comment or of the form.
bool dictionary_text_usable(std::string_view text, DictionaryForm form);

// Whether C/Migemo may open the dictionary at `path`: a readable regular file of the words form,
// and every conversion table it reads from the same directory, where there is one, of its form.
bool migemo_dictionary_usable(const std::string& path);
