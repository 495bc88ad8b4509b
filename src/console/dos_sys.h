// DOS services besides the console: the command interpreter, file search, path splitting and
// the end of the run.
#pragma once

#include <string>

inline constexpr int kMaxDrive = 3;
inline constexpr int kMaxDir = 256;
inline constexpr int kMaxFile = 256;
inline constexpr int kMaxExt = 256;

struct find_t {
    char name[kMaxFile];
};

// Runs `command` through /bin/sh with the terminal handed over to it; returns its status.
int dos_system(const char* command);
// Whether a status of dos_system says that the command never ran: no shell, or one that found
// no such command or could not run it.
bool command_not_started(int status);
// 0 when a regular file matches `path` (DOS wildcards * and ? in its last component).
int _dos_findfirst(const char* path, int attributes, find_t* found);
// Splits a path: drive (always empty on this host), directory with its trailing "/", name and
// extension (with its dot). Each part is cut to its buffer.
void fnsplit(const char* path, char* drive, char* dir, char* name, char* ext);
// Ends the run: the terminal is given back first; the caller sees the low eight bits.
[[noreturn]] void dos_exit(int status);
// The status of a run ended by the user without a choice (Ctrl-C, Esc): the one a shell gives
// an interrupted command.
inline constexpr int kInterruptStatus = 130;

// The C library's text for an error number, in the locale's language where it has one, as
// Shift-JIS for the screen.
std::string system_error_text(int error);
