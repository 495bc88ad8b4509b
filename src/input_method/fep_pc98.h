// The PC-9800 BIOS routines of the input-method control: the mode shown in BIOS memory or on
// the text screen, and key words fed into the BIOS keyboard ring.
#pragma once

#include <cstdint>

// The key word the key-feeding input methods toggle on.
inline constexpr std::uint16_t kToggleKey = 0xB500;

int pc98_crtmode();
int pc98_vrammode();
void pc98_setkey(std::uint16_t keycode);
void pc98_flushkey(std::uint16_t keycode);
void pc98_pushkey(std::uint16_t keycode);
