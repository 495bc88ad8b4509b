// The substitution choice dialog: one word of a set, picked by mouse or keys.
#pragma once

// Lets the user pick a choice of set `no`, by mouse or keys; its number, 1 to set_choices[no].
int exc(int no);
