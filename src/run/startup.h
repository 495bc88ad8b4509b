// The command line and start-up: arguments, the option list, options, the first load.
#pragma once

#include "menu/model.h"

// The first half of the program entry: ends the run (dos_exit) after the option list, without
// a data file name, or when the data file cannot be opened; otherwise the menu is loaded.
void start_up(Menu& menu, int argc, char** argv);
