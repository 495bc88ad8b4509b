#include "console/terminal.h"

// Stand-in until the terminal backend lands.
bool open_terminal_console() {
    return false;
}
