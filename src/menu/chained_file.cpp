/*
 * Joins a directory and the name behind a line's first "?" into a path without touching the disk;
 * data_file_readable is the separate test that opens one.
 */
#include "menu/chained_file.h"

#include <cstring>

#include "console/dos_file.h"
#include "console/dos_sys.h"
#include "menu/file_text.h"

Chain chained_file(const Options& options, TextEncoding encoding, const char* line,
                   char (&file)[kPathSize]) {
    // A plain byte search is enough: "?" (3Fh) lies below the range of Shift-JIS trail bytes.
    const char* mark = std::strchr(line, '?');
    if (mark == nullptr) return Chain::none;
    const char* dir = options.chain_dir;
    const char* name = mark + 1;
    if (*name == '%') {
        dir = "";
        ++name;
    } else if (*name == '?') {
        dir = options.command_line_file;
        name = "";
    }
    // Only the name from the line is cut: a directory or a command-line path with a blank in it
    // is taken whole.
    std::size_t name_length = std::strcspn(name, " \n");
    std::size_t dir_length = std::strlen(dir);
    if (dir_length + name_length >= sizeof file) return Chain::none;
    std::memcpy(file, dir, dir_length);
    std::memcpy(file + dir_length, name, name_length);
    file[dir_length + name_length] = '\0';
    // The search starts behind the name: in "?back.dat k" the "k" of "back" does not count.
    return find_mark(name + name_length, "k", encoding) != nullptr ? Chain::file_with_option_k
                                                                   : Chain::file;
}

bool data_file_readable(const char* path) {
    find_t found;
    if (_dos_findfirst(path, 0, &found) != 0) return false;
    TextFile probe;
    return probe.open(path, "rt");
}
