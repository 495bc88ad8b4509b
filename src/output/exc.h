// The substitution choice dialog: one word of a set, picked by mouse or keys.
#pragma once

#include "menu/model.h"

// Lets the user pick a choice of set `no`, by mouse or keys; its number, 1 to set_choices[no].
int exc(const MenuContent& content, const Options& options, int no);
