// The field line editor of one data-file line.
#pragma once

#include <cstddef>

#include "menu/model.h"

// Edits `str` (NUL-terminated, shorter than 1024 bytes) field by field on rows 5 to 24 and
// leaves the joined line in it, ending in "\n"; returns `str`. `size` is what the buffer
// holds: no change is taken that would make the joined line outgrow it. Returns nullptr, with
// nothing drawn and `str` untouched, when the line has more than 20 words, a word longer than
// 60 bytes, or does not fit `size` joined. Esc abandons the edit: `str` is left empty. The
// field names come from the names file of `data_file`.
char* field_editor(const Options& options, const char* data_file, char* str,  // l_e
                   std::size_t size);
