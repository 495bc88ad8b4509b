// Input-method (FEP) control: the face the resident Japanese input method shows to the menu.
// The rest of the set, which nothing in zel calls, is in fep_uncalled.h.
#pragma once

int fep_init();
void fep_term();
void fep_force_on();
void fep_force_off();
// A suspended run gives the input method back and takes it again on continuing: the mode it
// had, read without switching, and the detection again without switching it off.
int fep_get_mode();
int fep_raw_init();
