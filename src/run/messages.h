// What the command line is told before the menu: the usage text of --help, and the messages of
// a start that cannot go on, each on standard error.
#pragma once

#include "terminal/terminal_console.h"

// The usage text on standard output: the synopsis, the options, the keys, the statuses and
// where the manual is.
void show_help();
// No menu file was given: what is missing, the synopsis and where to read more.
void report_no_menu_file();
// The first argument looks like an option of another command (`-h`, `--bogus`).
void report_unknown_option(const char* argument);
// A later argument whose first byte names no option: said, and the run goes on without it.
void report_ignored_option(const char* argument);
// Why there is no console to show the menu on: no terminal (/dev/tty), or one named by TERM
// that cannot place the cursor (no terminfo description, or one without cursor addressing).
void report_unopened_console(TerminalOpening opening);
