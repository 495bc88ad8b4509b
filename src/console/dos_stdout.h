// The program's standard output as DOS wrote it: its own texts and the output lines.
#pragma once

#include "charset/text_encoding.h"

// The program's own texts on standard output: Shift-JIS converted to the locale's charset
// when it can hold them, else written as they are.
int dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An output line: data, written byte for byte, with the host line end. On a terminal its control
// characters, read in `encoding`, are shown escaped: a line from a data file must not set the
// window's title or the clipboard.
int dos_puts(const char* line, TextEncoding encoding);
