// Input-method (FEP) control: the face the resident Japanese input method shows to the menu.
#pragma once

int fep_init();
void fep_term();
void fep_on();
void fep_off();
void fep_force_on();
void fep_force_off();
int fep_raw_init();
void fep_raw_term();
int fep_get_mode();
