// The simulated DOS machine: real-mode memory, the interrupt vector table, handlers registered at
// addresses (software interrupts and far calls), the program's stack and the interrupt flag.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

static_assert(std::endian::native == std::endian::little,
              "the records are exchanged with the drivers byte for byte, little-endian");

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

// A far address as DOS stores it: offset, then segment.
struct FarAddress {
    std::uint16_t offset;
    std::uint16_t segment;
    bool operator==(const FarAddress&) const = default;
};
static_assert(sizeof(FarAddress) == 4);

// Offsets wrap inside their segment, as 8086 address arithmetic does.
constexpr FarAddress operator+(FarAddress a, std::uint16_t n) {
    return {static_cast<std::uint16_t>(a.offset + n), a.segment};
}

// Software interrupts, dispatched to the handler the vector points at. A vector that points at
// no handler returns the registers unchanged, as an empty DOS vector does.
int int86(int intno, REGS* in, REGS* out);
int int86x(int intno, REGS* in, REGS* out, SREGS* segs);
void intr(int intno, REGPACK* preg);

// The whole register file a handler sees and changes. SS:SP is the caller's stack: for a far
// call it points at the return address, with the caller's arguments above it.
struct CpuRegs {
    std::uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags, ss, sp;
};
using InterruptHandler = std::function<void(CpuRegs&)>;

// Puts a handler stub into simulated memory and points vector `intno` at it.
void install_interrupt_handler(int intno, InterruptHandler handler);
// Points vector `intno` at nothing again.
void remove_interrupt_handler(int intno);
// Lets the code at `address` run `handler`: a driver's own entry point, which a vector or a far
// pointer may then name.
void install_handler_at(FarAddress address, InterruptHandler handler);
// Runs the code at `address` as an interrupt handler; a driver that hooks a vector chains to
// the handler it replaced this way. Nothing happens where no handler is.
void call_handler_at(FarAddress address, CpuRegs& regs);

// One megabyte of real-mode memory, addressed by segment and offset.
std::uint8_t* dos_memory(std::uint16_t segment, std::uint16_t offset);
FarAddress getvect(int intno);
void setvect(int intno, FarAddress address);

std::uint8_t peekb(FarAddress at);
void pokeb(FarAddress at, std::uint8_t value);
std::uint16_t peekw(FarAddress at);
void pokew(FarAddress at, std::uint16_t value);
void dos_read_bytes(FarAddress from, void* to, std::size_t count);
void dos_write_bytes(FarAddress to, const void* from, std::size_t count);

// A record laid out byte for byte in simulated memory.
template <class Record>
Record dos_load(FarAddress at) {
    Record r;
    dos_read_bytes(at, &r, sizeof r);
    return r;
}
template <class Record>
void dos_store(FarAddress at, const Record& r) {
    dos_write_bytes(at, &r, sizeof r);
}

// The columns of the text-mode screen.
inline constexpr int kScreenColumns = 80;

// The mouse driver's interrupt, and its text-mode units per column and per row.
inline constexpr int kMouseInterrupt = 0x33;
inline constexpr int kUnitsPerCell = 8;
// The driver's own function beside the Microsoft ones: the physical pointer's cell.
inline constexpr std::uint16_t kPointerCellFunction = 0x70;

// The program's own segment (data and stack, as in a small-model DOS program).
inline constexpr std::uint16_t kProgramSegment = 0x1000;
inline constexpr std::uint16_t kProgramStackTop = 0xFFFE;
std::uint16_t dos_stack_pointer();
void dos_set_stack_pointer(std::uint16_t sp);
void dos_push(std::uint16_t word);
FarAddress dos_stack_top();

// A far call into a driver's entry point with the program's stack: the return address is
// pushed, the code at `entry` runs, and its far return pops the return address (and whatever
// more it adds to SP, as a RETF n does). An entry with no code returns the registers unchanged.
int far_call(FarAddress entry, REGS* in, REGS* out, SREGS* segs);

// The interrupt flag. The watcher sees every change, so that a test can check what was stored
// while interrupts were off.
void disable_interrupts();
void enable_interrupts();
bool interrupts_enabled();
void watch_interrupt_flag(std::function<void(bool enabled)> watcher);

// The bare machine as at power-on: memory cleared, no handlers, the program's stack empty,
// interrupts enabled. Starting DOS on it is machine/boot.h's.
void dos_machine_power_on();
