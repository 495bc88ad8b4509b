#include "console/message_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "charset/visible_controls.h"
#include "console/translation.h"
#include "host/file.h"

void write_message(const std::string& subject, const std::string& reason) {
    // A name from outside (a path, TERM, an argument) must not drive the terminal the message
    // reaches.
    std::string line = "zel: ";
    if (!subject.empty()) line += quoted_name(subject) + ": ";
    line += quoted_name(reason) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string file_failure_reason(const char* path, int error) {
    // The locale is set before the C library is asked for its words.
    locale_charset_name();
    FileStatus status;
    // The file opened, but a pipe or a device cannot go back to a line's position.
    if (file_status(path, status) && status.kind != FileKind::regular &&
        status.kind != FileKind::directory)
        return message_text("not a regular file (a pipe or a device cannot be a menu)");
    return system_reason(error);
}
