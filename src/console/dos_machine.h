// The simulated DOS machine: real-mode memory, the interrupt vector table and the register sets
// through which the system reaches its drivers (the mouse at 33h, resident input methods).
#pragma once

#include <cstdint>
#include <functional>

struct WORDREGS {
    std::uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    std::uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    WORDREGS x;
    BYTEREGS h;
};
struct SREGS {
    std::uint16_t es, cs, ss, ds;
};
struct REGPACK {
    std::uint16_t r_ax, r_bx, r_cx, r_dx, r_bp, r_si, r_di, r_ds, r_es, r_flags;
};

// Software interrupts, dispatched to the handler the vector points at. A vector that points at
// no handler returns the registers unchanged, as an empty DOS vector does.
int int86(int intno, REGS* in, REGS* out);
int int86x(int intno, REGS* in, REGS* out, SREGS* segs);
void intr(int intno, REGPACK* preg);

// The whole register file a handler sees and changes.
struct CpuRegs {
    std::uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};
using InterruptHandler = std::function<void(CpuRegs&)>;

struct FarAddress {
    std::uint16_t offset;
    std::uint16_t segment;
};

// Puts a handler stub into simulated memory and points vector `intno` at it.
void install_interrupt_handler(int intno, InterruptHandler handler);
// Points vector `intno` at nothing again.
void remove_interrupt_handler(int intno);

// One megabyte of real-mode memory, addressed by segment and offset.
std::uint8_t* dos_memory(std::uint16_t segment, std::uint16_t offset);
FarAddress getvect(int intno);
