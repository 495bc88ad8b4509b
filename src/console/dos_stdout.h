// The program's standard output as DOS wrote it: its own texts and the output lines.
#pragma once

// The program's own texts on standard output: Shift-JIS converted to the locale's charset
// when it can hold them, else written as they are.
int dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An output line: data, written byte for byte, with the host line end.
int dos_puts(const char* line);
