// The file-system steps of a safe rewrite: where the data file really lies, the temporary file
// beside it, and the replacement in one step.
#pragma once

#include <string>

class EndingSignalsDeferred;
class TextFile;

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

// False, errno set, when `data_file` is not a regular file that can be reached and written.
bool find_rewrite_target(const char* data_file, RewriteTarget& target);

// Creates the temporary file as `out`, locked for as long as `out` stays open, so that another
// run tells it from one that a killed run left behind: such a regular file is removed (a
// symbolic link is never followed). Waits up to `wait_ms` while another running zel writes one
// of the same name. False, errno set, when something else stands there (EEXIST), the wait ran
// out (EBUSY) or the file cannot be created. Signals held back by `deferred` get through while
// it waits.
bool claim_temporary(const RewriteTarget& target, TextFile& out, int wait_ms,
                     EndingSignalsDeferred& deferred);

// Gives the new temporary file the data file's owner and group where this user may (root
// editing another's file would otherwise take it over), keeping its permission bits.
void keep_owner(const RewriteTarget& target);

// Puts `temporary` in the place of `path` in one step and makes the change durable.
bool replace_with(const std::string& temporary, const std::string& path);

void remove_temporary(const std::string& path);
