// What the command line is told before the menu: the usage text of --help, and the messages of
// a start that cannot go on, each on standard error.
#pragma once

#include <string>

#include "terminal/terminal_console.h"

// The usage text on standard output: the synopsis, the options, the keys, the statuses and
// where the manual is. False, errno set, when it could not be written.
bool show_help();
// No menu file was given: what is missing, the synopsis and where to read more.
void report_no_menu_file();
// No menu file was given and there is none at the default menu's `path`: where zel looked and
// how to start one there.
void report_no_default_menu(const std::string& path);
// What `zel --init` did: the starter menu copied to `path`; or nothing, as `path` is there
// already, or as no directory names a place for it.
void report_menu_started(const std::string& path);
void report_menu_already_there(const std::string& path);
void report_no_place_for_menu();
// The first argument looks like an option of another command (`-h`, `--bogus`).
void report_unknown_option(const char* argument);
// A later argument whose first byte names no option: said, and the run goes on without it.
void report_ignored_option(const char* argument);
// Why there is no console to show the menu on: no terminal (/dev/tty), or one named by TERM
// that cannot place the cursor (no terminfo description, or one without cursor addressing).
void report_unopened_console(TerminalOpening opening);
