// The main loop: mouse set-up, selection, chaining to other data files, output and exit.
#pragma once

#include "menu/model.h"

// The second half of main, after start-up: never returns.
[[noreturn]] void main_loop(Menu& menu);
