// The stem of a file name, which names the files kept beside it (".fld", ".$$$").
#pragma once

#include <cstddef>
#include <string_view>

// The bytes of `file_name` up to its first dot; a hidden name's leading dot does not count.
std::size_t file_stem_length(std::string_view file_name);
