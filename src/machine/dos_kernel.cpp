#include "machine/dos_kernel.h"

#include "machine/dos_machine.h"
#include "machine/dos_pc98_bios.h"

namespace {

constexpr std::uint16_t kZeroFlag = 0x0040;

int break_checking = 0;

// Interrupt 21h: the functions the system and its drivers use; others return unchanged.
void dos_function(CpuRegs& r) {
    std::uint8_t ah = r.ax >> 8;
    std::uint8_t al = r.ax & 0xFF;
    if (ah == 0x06 && (r.dx & 0xFF) == 0xFF) {  // direct console input, no wait
        std::uint16_t word = 0;
        bool got = pc98_bios_take_key(word);
        r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | (got ? word & 0xFF : 0));
        r.flags = got ? r.flags & ~kZeroFlag : r.flags | kZeroFlag;
    } else if (ah == 0x33 && al == 0x00) {  // get Ctrl-Break checking
        r.dx = static_cast<std::uint16_t>((r.dx & 0xFF00) | break_checking);
    } else if (ah == 0x33 && al == 0x01) {  // set Ctrl-Break checking
        break_checking = (r.dx & 0xFF) ? 1 : 0;
    }
}

}  // namespace

int getcbrk() {
    REGS r{};
    r.x.ax = 0x3300;
    int86(0x21, &r, &r);
    return r.h.dl;
}

int setcbrk(int value) {
    REGS r{};
    r.x.ax = 0x3301;
    r.h.dl = value ? 1 : 0;
    int86(0x21, &r, &r);
    return value;
}

void dos_kernel_reset() {
    break_checking = 0;
    install_interrupt_handler(0x21, dos_function);
}
