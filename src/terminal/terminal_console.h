// The terminal backend: the console on the user's terminal (/dev/tty), never on standard output.
#pragma once

// Opens the terminal and makes it the console; false when there is no terminal to open.
bool open_terminal_console();
// Whether the opened terminal reports the mouse (so that a mouse driver has something to read).
bool terminal_reports_mouse();
// Called before each key is handed to the program, which may wait (boundedly) for what the key
// must meet: the desktop's input method switched as the program asked.
void set_terminal_key_gate(void (*gate)());
