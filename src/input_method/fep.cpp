#include "input_method/fep.h"

#include "input_method/fep_find.h"
#include "input_method/fep_mode.h"

namespace {

int oldmode = 0;
int keepmode = 0;

// Detection runs until it finds a kind; once found, the kind stays for the run.
void find_once() {
    if (fep == 0) fep = fep_find();
}

}  // namespace

int fep_init() {
    find_once();
    fep_open();
    oldmode = keepmode = fep_mode(0);
    return fep;
}

void fep_term() {
    fep_mode(oldmode);
    fep_close();
}

void fep_on() {
    fep_mode(keepmode);
}

void fep_off() {
    keepmode = fep_mode(0);
}

void fep_force_on() {
    fep_mode(fepon[fep]);
}

void fep_force_off() {
    fep_mode(0);
}

int fep_raw_init() {
    find_once();
    fep_open();
    return fep;
}

void fep_raw_term() {
    fep_close();
}

int fep_get_mode() {
    return fep_mode(-1);
}

void fep_unload() {
    fep = oldmode = keepmode = 0;
    fep_find_reset();
    fep_mode_reset();
}
