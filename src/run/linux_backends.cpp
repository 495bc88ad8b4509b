#include "run/linux_backends.h"

#include "console/backend.h"
#include "console/translation.h"
#include "desktop/desktop_input_method.h"
#include "host/file.h"
#include "host/process.h"
#include "input_method/fep.h"
#include "input_method/fep_mode.h"
#include "machine/boot.h"
#include "machine/mouse_driver.h"
#include "screen/search_menu.h"
#include "terminal/modes.h"
#include "terminal/terminal_console.h"

namespace {

// The mode the run had switched the input method to when it was stopped.
int mode_when_stopped = 0;

// At the shell prompt of a stopped zel the user types with the input method as zel found it.
void give_back_input_method_while_stopped() {
    mode_when_stopped = fep_get_mode();
    fep_term();
    host_input_method_settle();
}

void take_input_method_again() {
    fep_raw_init();
    fep_mode(mode_when_stopped);
}

}  // namespace

void start_machine() {
    // A test's machine, reset and given its drivers already, meets no host input method.
    if (dos_machine_boot() && offer_host_input_method()) {
        terminal_modes::note_ending_signals();
        terminal_modes::give_back_first(give_back_host_input_method);
        terminal_modes::give_back_while_stopped(give_back_input_method_while_stopped,
                                                take_input_method_again);
    }
}

TerminalOpening open_console() {
    const TerminalOpening opening = open_terminal_console();
    if (opening != TerminalOpening::opened) return opening;
    set_console_key_gate([] { host_input_method_settle(); });
    if (terminal_reports_mouse()) install_mouse_driver(console_mouse_host());
    set_search_wake(terminal_modes::wake_up_waiting_input);
    return opening;
}

void find_catalogues() {
    const std::string beside = executable_directory() + "/locale";
    FileStatus status;
    const bool built = file_status(beside.c_str(), status) && status.kind == FileKind::directory;
    set_catalogue_directory(built ? beside.c_str() : ZEL_LOCALEDIR);
}
