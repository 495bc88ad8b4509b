// zel: a two-level menu selector. Start-up, then the menu on the terminal until a choice.
#include <cstdio>

#include "console/dos_sys.h"
#include "console/terminal.h"
#include "run/main_loop.h"
#include "run/startup.h"

int main(int argc, char** argv) {
    start_up(argc, argv);
    if (!open_terminal_console()) {
        std::fputs("zel: no terminal to show the menu on\n", stderr);
        dos_exit(1);
    }
    main_loop();
}
