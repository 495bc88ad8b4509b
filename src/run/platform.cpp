#include "run/platform.h"

#include "console/backend.h"
#include "machine/boot.h"
#include "machine/host_input_method.h"
#include "machine/mouse_driver.h"
#include "search/search_menu.h"
#include "terminal/modes.h"
#include "terminal/terminal_console.h"

void start_machine() {
    // A test's machine, reset and given its drivers already, meets no host input method.
    if (dos_machine_boot()) offer_host_input_method();
}

bool open_console() {
    if (!open_terminal_console()) return false;
    if (terminal_reports_mouse()) install_mouse_driver(console_mouse_host());
    set_search_wake(terminal_modes::wake_up_waiting_input);
    return true;
}
