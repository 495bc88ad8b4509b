// The field names the line editor shows before each row, from the ".fld" file beside the data
// file, with default names for the rows it does not fill.
#pragma once

#include <cstddef>

#include "lineedit/fields.h"

inline constexpr int kFieldNameSize = 30;  // a name of at most 29 bytes

using FieldNames = char[kFields][kFieldNameSize];

// The field-names file of `data_file`: in its directory, the file name up to its first dot (a
// hidden name's leading dot does not count) followed by ".fld". Cut to `size`.
void field_names_path(const char* data_file, char* path, std::size_t size);

// Names rows 0 to 19 from the field-names file, 29 bytes a row, then "ﾌｨｰﾙﾄﾞ%2d" for the rest.
// A missing file is no error; lines after the 20th row are not read.
void read_field_names(const char* data_file, FieldNames& f_t);
