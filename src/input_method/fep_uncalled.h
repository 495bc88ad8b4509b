// The rest of the input-method control's set, complete as the DOS program had it: nothing in
// zel calls these, only their tests, which also use them to start detection and read the mode
// without switching it.
#pragma once

void fep_on();
void fep_off();
int fep_raw_init();
void fep_raw_term();
int fep_get_mode();
