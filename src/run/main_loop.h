// The main loop: mouse set-up, selection, chaining to other data files, output and exit.
#pragma once

#include "menu/model.h"

// The data file that a chosen line names after its first "?": "?%path" the path, "??" the
// command-line file, "?name" the name in d_dir; the text from the line is cut at its first blank
// or line end. Fills `file` and gives the new oya_f, 1 when a "k" follows the name, else 0; -1
// when the line has no "?" or the name does not fit in data_file.
int chained_file(const char* line, char (&file)[kPathSize]);

// The second half of main, after start-up: never returns.
[[noreturn]] void main_loop();
