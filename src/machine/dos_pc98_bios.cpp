/*
 * Sets up the keyboard ring as empty and takes key words from its head; the count, not head
 * against tail, tells whether it is empty.
 */
#include "machine/dos_pc98_bios.h"

void pc98_bios_reset() {
    pokew(kKeyTbl, kKeyRing);
    pokew(kKeyHead, kKeyRing);
    pokew(kKeyTail, kKeyRing);
    pokeb(kKeyCount, 0);
}

bool pc98_bios_take_key(std::uint16_t& word) {
    std::uint8_t count = peekb(kKeyCount);
    if (count == 0) return false;
    std::uint16_t head = peekw(kKeyHead);
    word = peekw({head, 0});
    head = static_cast<std::uint16_t>(head + 2);
    // Taking the word at 0520 moves the head to 0522, so it goes back to 0502.
    if (head >= kKeyRingEnd) head = kKeyRing;
    pokew(kKeyHead, head);
    pokeb(kKeyCount, static_cast<std::uint8_t>(count - 1));
    return true;
}
