// The program's messages as a Linux command writes them: on standard error, "zel: " first, in
// the user's language.
#pragma once

#include <string>

// "zel: <subject>: <reason>" and a line end on standard error; the subject (a path, as the host
// gave it) is left out when empty. Either one holding a control character is shown quoted.
void write_message(const std::string& subject, const std::string& reason);
// Why the file at `path` cannot be read as a menu, `error` being what opening it set errno to:
// the C library's words in the locale's language, or zel's own for a device or a pipe.
std::string file_failure_reason(const char* path, int error);
