// Input-method mode switching: reading and switching the mode of each kind of input method by
// the call that suits it, and the open and close hooks.
#pragma once

#include <cstdint>

// The mode that switches each kind on, indexed by kind (kind 0 has 0).
extern const std::uint8_t fepon[38];
// Key feeds a key-feeding kind gets to show the requested mode before it is given up on.
inline constexpr int kMaxKeyFeeds = 16;

// Reads the mode; unless `newmode` is -1, switches to it. Returns the mode read first.
int fep_mode(int newmode);
void fep_open();
void fep_close();
