/*
 * Simulates real-mode memory as one flat array and runs C++ functions in place of machine code.
 * Handlers are registered by linear address; an interrupt reads its vector from low memory, a far
 * call takes its address directly, and both end in call_handler_at. The caller's registers are
 * packed into a CpuRegs, changed by the handler and unpacked again. The stack pointer lives in the
 * shared Machine, while the words pushed lie in simulated memory. Power-on drops the handlers, so
 * they must be installed after it.
 */
#include "machine/dos_machine.h"

#include <array>
#include <map>

namespace {

constexpr std::uint32_t kMemorySize = 0x100000;
// Handler stubs live in a segment of their own, 16 bytes apart, like a driver's entry code.
constexpr std::uint16_t kStubSegment = 0xF000;
// Where a far call returns to: an address in the program's code, never run.
constexpr FarAddress kReturnAddress{0x0100, 0x0800};

// Static and zero from the start, so that a run whose drivers touch little memory keeps the
// rest of the megabyte out of its resident set.
std::array<std::uint8_t, kMemorySize> memory{};

struct Machine {
    // Keyed by linear address, so 1000:0010 and 1001:0000 name the same handler.
    std::map<std::uint32_t, InterruptHandler> handlers;
    std::uint16_t sp = kProgramStackTop;
    bool interrupts = true;
    std::function<void(bool)> flag_watcher;
    bool touched = false;  // memory used since power-on
};

Machine& machine() {
    static Machine m;
    return m;
}

std::uint32_t linear(FarAddress a) {
    // FFFF:0010 gives 0x100000, which wraps to 0, so the index stays inside the array.
    return ((std::uint32_t{a.segment} << 4) + a.offset) % kMemorySize;
}

std::uint8_t& byte_at(FarAddress a) {
    machine().touched = true;
    return memory[linear(a)];
}

CpuRegs cpu_from(const REGS& in, const SREGS& segs) {
    return CpuRegs{in.x.ax, in.x.bx, in.x.cx, in.x.dx,    in.x.si,         in.x.di,
                   0,       segs.ds, segs.es, in.x.flags, kProgramSegment, machine().sp};
}

void cpu_to(const CpuRegs& r, REGS* out, SREGS* segs) {
    *out = REGS{};
    out->x = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, static_cast<std::uint16_t>(r.flags & 1), r.flags};
    segs->ds = r.ds;
    segs->es = r.es;
}

void dispatch(int intno, CpuRegs& regs) {
    call_handler_at(getvect(intno), regs);
}

}  // namespace

std::uint8_t* dos_memory(std::uint16_t segment, std::uint16_t offset) {
    return &byte_at({offset, segment});
}

std::uint8_t peekb(FarAddress at) {
    return byte_at(at);
}

void pokeb(FarAddress at, std::uint8_t value) {
    byte_at(at) = value;
}

std::uint16_t peekw(FarAddress at) {
    // The high byte's offset wraps too: a word at offset FFFF takes it from offset 0 of the same
    // segment.
    return static_cast<std::uint16_t>(peekb(at) | peekb(at + 1) << 8);
}

void pokew(FarAddress at, std::uint16_t value) {
    pokeb(at, value & 0xFF);
    pokeb(at + 1, value >> 8);
}

void dos_read_bytes(FarAddress from, void* to, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(to);
    for (std::size_t k = 0; k < count; ++k) out[k] = peekb(from + static_cast<std::uint16_t>(k));
}

void dos_write_bytes(FarAddress to, const void* from, std::size_t count) {
    const auto* in = static_cast<const std::uint8_t*>(from);
    for (std::size_t k = 0; k < count; ++k) pokeb(to + static_cast<std::uint16_t>(k), in[k]);
}

FarAddress getvect(int intno) {
    // Four bytes a vector, offset word first: interrupt 21h has its slot at 0000:0084.
    FarAddress slot{static_cast<std::uint16_t>((intno & 0xFF) * 4), 0};
    return {peekw(slot), peekw(slot + 2)};
}

void setvect(int intno, FarAddress address) {
    FarAddress slot{static_cast<std::uint16_t>((intno & 0xFF) * 4), 0};
    pokew(slot, address.offset);
    pokew(slot + 2, address.segment);
}

void install_handler_at(FarAddress address, InterruptHandler handler) {
    machine().handlers[linear(address)] = std::move(handler);
}

void call_handler_at(FarAddress address, CpuRegs& regs) {
    auto& table = machine().handlers;
    auto found = table.find(linear(address));
    if (found == table.end()) return;
    // A copy, so that a handler may replace itself while it runs.
    InterruptHandler handler = found->second;
    handler(regs);
}

void install_interrupt_handler(int intno, InterruptHandler handler) {
    FarAddress stub{static_cast<std::uint16_t>((intno & 0xFF) * 16), kStubSegment};
    install_handler_at(stub, std::move(handler));
    setvect(intno, stub);
}

void remove_interrupt_handler(int intno) {
    // The vector is read before it is cleared, and the handler dropped is whichever it names now,
    // which after a setvect need not be the one installed under this number.
    machine().handlers.erase(linear(getvect(intno)));
    setvect(intno, {0, 0});
}

int int86x(int intno, REGS* in, REGS* out, SREGS* segs) {
    CpuRegs r = cpu_from(*in, *segs);
    dispatch(intno, r);
    cpu_to(r, out, segs);
    return r.ax;
}

int int86(int intno, REGS* in, REGS* out) {
    SREGS segs{};
    return int86x(intno, in, out, &segs);
}

void intr(int intno, REGPACK* p) {
    CpuRegs r{p->r_ax, p->r_bx, p->r_cx, p->r_dx,    p->r_si,         p->r_di,
              p->r_bp, p->r_ds, p->r_es, p->r_flags, kProgramSegment, machine().sp};
    dispatch(intno, r);
    *p = REGPACK{r.ax, r.bx, r.cx, r.dx, r.bp, r.si, r.di, r.ds, r.es, r.flags};
}

std::uint16_t dos_stack_pointer() {
    return machine().sp;
}

void dos_set_stack_pointer(std::uint16_t sp) {
    machine().sp = sp;
}

void dos_push(std::uint16_t word) {
    machine().sp -= 2;
    pokew(dos_stack_top(), word);
}

FarAddress dos_stack_top() {
    return {machine().sp, kProgramSegment};
}

int far_call(FarAddress entry, REGS* in, REGS* out, SREGS* segs) {
    // Segment first, so that the offset ends up lower and the stack top reads as a FarAddress.
    dos_push(kReturnAddress.segment);
    dos_push(kReturnAddress.offset);
    CpuRegs r = cpu_from(*in, *segs);
    call_handler_at(entry, r);
    // The 4 takes off the return address. With two argument words pushed, SP goes from FFFE to
    // FFFA, then to FFF6 here; a handler that adds 4 to its SP leaves FFFA, and FFFE results.
    machine().sp = static_cast<std::uint16_t>(r.sp + 4);
    cpu_to(r, out, segs);
    return r.ax;
}

void disable_interrupts() {
    Machine& m = machine();
    m.interrupts = false;
    // Called after the flag is stored, and on every call, even when the flag was already off.
    if (m.flag_watcher) m.flag_watcher(false);
}

void enable_interrupts() {
    Machine& m = machine();
    m.interrupts = true;
    if (m.flag_watcher) m.flag_watcher(true);
}

bool interrupts_enabled() {
    return machine().interrupts;
}

void watch_interrupt_flag(std::function<void(bool enabled)> watcher) {
    machine().flag_watcher = std::move(watcher);
}

void dos_machine_power_on() {
    Machine& m = machine();
    // The touched mark must be read before the assignment below resets it, along with the stack
    // pointer and the watcher.
    if (m.touched) memory.fill(0);
    m = Machine{};
}
