// The main loop: mouse set-up, selection, chaining to other data files, output and exit.
#pragma once

[[noreturn]] void main_loop();
