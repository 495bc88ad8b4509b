// Where the program meets its platform, in one place and in this order: the simulated DOS
// machine with the host's input method, then the terminal with the mouse driver.
#pragma once

#include "terminal/terminal_console.h"

// Starts the simulated machine and offers it the desktop's input method, as DOS started with
// its resident drivers: before the program looks for an input method.
void start_machine();
// Opens the terminal as the console and installs the mouse driver when the terminal reports
// the mouse; otherwise says why there is no console.
TerminalOpening open_console();
// Points zel's texts at their catalogues: those built beside the program (the build tree) when
// they are there, else the installed ones.
void find_catalogues();
