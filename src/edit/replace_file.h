// The file-system steps of a safe rewrite: where the data file really lies, the temporary file
// beside it, and the replacement in one step.
#pragma once

#include <cstdint>
#include <string>

struct RewriteTarget {
    std::string path;       // the data file with every symbolic link resolved
    std::string temporary;  // beside it: the name up to its first dot, then ".$$$"
    unsigned permissions = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

// The temporary file's name for a file name: up to its first dot (not the leading dot of a
// hidden name) followed by ".$$$"; never the file name itself.
std::string temporary_name(const std::string& file_name);

// False when `data_file` is not a regular file that can be reached and written.
bool find_rewrite_target(const char* data_file, RewriteTarget& target);

// Clears the way for a new temporary file: a regular file left by an interrupted rewrite is
// removed (a symbolic link is never followed). False when something else stands there.
bool clear_stale_temporary(const std::string& path);

// Gives the new temporary file the data file's owner and group where this user may (root
// editing another's file would otherwise take it over), keeping its permission bits.
void keep_owner(const RewriteTarget& target);

// True when reading `path` as a text file stopped at `position` because the file ends there
// or holds the end-of-text byte 1Ah there, not because a read failed.
bool read_to_end(const std::string& path, std::int32_t position);

// Puts `temporary` in the place of `path` in one step and makes the change durable.
bool replace_with(const std::string& temporary, const std::string& path);

void remove_temporary(const std::string& path);
