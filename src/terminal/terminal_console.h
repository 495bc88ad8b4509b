// The Linux terminal behind the DOS console services: the console on the user's terminal
// (/dev/tty), never on standard output.
#pragma once

// What became of opening the terminal: the console, or why there is none.
enum class TerminalOpening { opened, no_terminal, no_description, no_cursor_addressing };

// Opens the terminal and makes it the console. A terminal that cannot place the cursor is left
// untouched: nothing is sent to it.
TerminalOpening open_terminal_console();
// Whether the opened terminal reports the mouse (so that a mouse driver has something to read).
bool terminal_reports_mouse();
