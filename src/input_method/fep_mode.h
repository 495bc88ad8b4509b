// Input-method mode switching: reading and switching the mode of each kind of input method by
// the call that suits it, and the open and close hooks.
#pragma once

#include <cstdint>

#include "input_method/fep_kind.h"

// The mode that switches the kind on (none has 0).
std::uint8_t fep_on_mode(FepKind kind);  // fepon[kind]
// Key feeds a key-feeding kind gets to show the requested mode before it is given up on.
inline constexpr int kMaxKeyFeeds = 16;

// Reads the mode; unless `newmode` is -1, switches to it. Returns the mode read first.
int fep_mode(int newmode);
void fep_open();
void fep_close();
