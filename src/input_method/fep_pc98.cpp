#include "input_method/fep_pc98.h"

#include "machine/dos_pc98_bios.h"

namespace {

// The upper byte of the text cell in column 79 of row 25, or of row 20 in 20-line mode.
constexpr FarAddress kRow25Cell79{0x0F9D, kTextMemory};
constexpr FarAddress kRow20Cell79{0x0C7D, kTextMemory};

// Reads the console input dry: DOS direct console input until it gives 0.
void drain_console_input() {
    REGS regs{};
    do {
        regs.h.ah = 0x06;
        regs.h.dl = 0xFF;
        int86(0x21, &regs, &regs);
    } while (regs.h.al != 0);
}

}  // namespace

int pc98_crtmode() {
    return peekb(kCrtMode) == 2 ? 1 : 0;
}

int pc98_vrammode() {
    std::uint8_t cell = peekb(peekb(kLinesMode) != 0 ? kRow25Cell79 : kRow20Cell79);
    return (cell & 0x7F) > 0x21 ? 1 : 0;
}

void pc98_setkey(std::uint16_t keycode) {
    disable_interrupts();
    // A full ring keeps its words: the BIOS has not read them yet.
    std::uint8_t count = peekb(kKeyCount);
    if (count < kKeyRingWords) {
        std::uint16_t tail = peekw(kKeyTail);
        pokew({tail, 0}, keycode);
        pokeb(kKeyCount, static_cast<std::uint8_t>(count + 1));
        tail = static_cast<std::uint16_t>(tail + 2);
        if (tail == kKeyRingEnd) tail = kKeyRing;
        pokew(kKeyTail, tail);
    }
    enable_interrupts();
}

void pc98_flushkey(std::uint16_t keycode) {
    drain_console_input();
    pc98_setkey(keycode);
    drain_console_input();
}

void pc98_pushkey(std::uint16_t keycode) {
    pc98_setkey(keycode);
    REGS regs{};
    int86(0x09, &regs, &regs);
    drain_console_input();
}
