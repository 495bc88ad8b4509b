/*
 * Finds the resident input method, opens it and switches its mode through fep_mode. The value
 * fep_mode(0) returns is kept to be passed back later: fep_init stores it for fep_term and fep_on,
 * and fep_off refreshes the one fep_on uses.
 */
#include "input_method/fep.h"

#include "input_method/fep_find.h"
#include "input_method/fep_mode.h"
#include "input_method/fep_state.h"
#include "input_method/fep_uncalled.h"

namespace {

// Detection runs until it finds a kind; once found, the kind stays for the run.
void find_once() {
    FepState& state = fep_state();
    if (state.kind == FepKind::none) state.kind = fep_find();
}

}  // namespace

int fep_init() {
    find_once();
    fep_open();
    FepState& state = fep_state();
    state.start_mode = state.resume_mode = fep_mode(0);
    return kind_number(state.kind);
}

void fep_term() {
    fep_mode(fep_state().start_mode);
    fep_close();
}

void fep_on() {
    fep_mode(fep_state().resume_mode);
}

void fep_off() {
    fep_state().resume_mode = fep_mode(0);
}

void fep_force_on() {
    fep_mode(fep_on_mode(fep_state().kind));
}

void fep_force_off() {
    fep_mode(0);
}

// Makes no mode call, so start_mode and resume_mode keep their values.
int fep_raw_init() {
    find_once();
    fep_open();
    return kind_number(fep_state().kind);
}

void fep_raw_term() {
    fep_close();
}

int fep_get_mode() {
    return fep_mode(-1);
}
