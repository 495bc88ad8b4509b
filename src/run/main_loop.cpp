#include "run/main_loop.h"

#include "console/dos_sys.h"

// Stand-in until the main loop lands.
void main_loop() {
    dos_exit(0);
}
