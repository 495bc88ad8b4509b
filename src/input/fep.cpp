#include "input/fep.h"

// Stand-ins until input-method control lands: no input method, nothing changes.
int fep_init() {
    return 0;
}
void fep_term() {}
void fep_on() {}
void fep_off() {}
void fep_force_on() {}
void fep_force_off() {}
int fep_raw_init() {
    return 0;
}
void fep_raw_term() {}
int fep_get_mode() {
    return 0;
}
