#include "console/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "charset/sjis_literal.h"
#include "charset/visible_controls.h"
#include "host/file.h"

std::string locale_text(LocaleText text) {
    std::string shown;
    // A locale that cannot hold Japanese (C, POSIX) reads the English instead of mojibake.
    return cp932_to_locale(text.japanese, shown) ? shown : text.english;
}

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
        return locale_text(
            {"通常のファイルではありません（パイプやデバイスはメニューにできません）"_sj,
             "not a regular file (a pipe or a device cannot be a menu)"});
    return std::strerror(error);
}
