// The PC-9800 BIOS data area of the simulated machine: the keyboard ring at 0000:0502h and the
// state bytes the input methods show their mode in, and the text memory at A000h.
#pragma once

#include <cstdint>

#include "machine/dos_machine.h"

// kbdbios_t: 16 key words, then the BIOS's table pointer, head, tail (near pointers into
// segment 0) and the count of words held.
inline constexpr std::uint16_t kKeyRing = 0x0502;
inline constexpr int kKeyRingWords = 16;
inline constexpr std::uint16_t kKeyRingEnd = kKeyRing + 2 * kKeyRingWords;
inline constexpr FarAddress kKeyTbl{0x0522, 0};
inline constexpr FarAddress kKeyHead{0x0524, 0};
inline constexpr FarAddress kKeyTail{0x0526, 0};
inline constexpr FarAddress kKeyCount{0x0528, 0};
inline constexpr FarAddress kCrtMode{0x053D, 0};
inline constexpr FarAddress kLinesMode{0x0713, 0};
inline constexpr std::uint16_t kTextMemory = 0xA000;

// Part of dos_machine_reset: an empty ring.
void pc98_bios_reset();
// What the console input of DOS reads: the word at `head`, taken out of the ring; false when
// the ring is empty.
bool pc98_bios_take_key(std::uint16_t& word);
