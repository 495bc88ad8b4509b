// zel: a two-level menu selector. Start-up, then the menu on the terminal until a choice.
#include "console/dos_sys.h"
#include "host/standard_streams.h"
#include "run/linux_backends.h"
#include "run/main_loop.h"
#include "run/startup.h"
#include "run/usage_texts.h"

int main(int argc, char** argv) {
    open_standard_descriptors();
    find_catalogues();
    Menu menu;
    start_up(menu, argc, argv);
    const TerminalOpening opening = open_console();
    if (opening != TerminalOpening::opened) {
        report_unopened_console(opening);
        dos_exit(255);
    }
    main_loop(menu);
}
