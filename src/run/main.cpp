// zel: a two-level menu selector. Start-up, then the menu on the terminal until a choice.
#include <cstdio>

#include "console/dos_sys.h"
#include "console/standard_streams.h"
#include "run/main_loop.h"
#include "run/platform.h"
#include "run/startup.h"
#include "terminal/terminal_console.h"

int main(int argc, char** argv) {
    open_standard_descriptors();
    start_up(argc, argv);
    if (!open_console()) {
        std::fputs("zel: no terminal to show the menu on\n", stderr);
        dos_exit(1);
    }
    main_loop();
}
