// Input-method (FEP) control: the face the resident Japanese input method shows to the menu.
// The rest of the set, which nothing in zel calls, is in fep_uncalled.h.
#pragma once

int fep_init();
void fep_term();
void fep_force_on();
void fep_force_off();
