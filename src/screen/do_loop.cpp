#include "screen/do_loop.h"

// Stand-ins until the selection loop lands.
int do_loop() {
    return 0;
}
void uplevel() {}
void downlevel() {}
int input_no(int) {
    return 0;
}
