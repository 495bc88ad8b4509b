/*
 * Cuts a file name at a dot: ".rc.bak" gives 3.
 */
#include "console/file_stem.h"

#include <algorithm>

std::size_t file_stem_length(std::string_view file_name) {
    // Without such a dot, find gives npos and min picks the whole length.
    return std::min(file_name.find('.', 1), file_name.size());
}
