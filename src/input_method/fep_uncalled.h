// The rest of the input-method control's set, complete as the DOS program had it: nothing in
// zel calls these, only their tests.
#pragma once

void fep_on();
void fep_off();
void fep_raw_term();
