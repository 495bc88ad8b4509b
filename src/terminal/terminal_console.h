// The terminal backend: the console on the user's terminal (/dev/tty), never on standard output.
#pragma once

// Opens the terminal and makes it the console; false when there is no terminal to open.
bool open_terminal_console();
// Whether the opened terminal reports the mouse (so that a mouse driver has something to read).
bool terminal_reports_mouse();
