/*
 * Simulates software interrupts on a flat array of real-mode memory. Installing a handler files it
 * in a table under the linear address of a made-up stub and writes that address into the vector;
 * raising an interrupt reads the vector back and looks its address up. The three call forms load
 * the caller's registers into a CpuRegs, dispatch it, and copy out what the handler left. Memory
 * and table are shared by the whole process.
 */
#include "console/dos_machine.h"

#include <array>
#include <map>
#include <vector>

namespace {

constexpr std::uint32_t kMemorySize = 0x100000;
// Handler stubs live in a segment of their own, 16 bytes apart, like a driver's entry code.
constexpr std::uint16_t kStubSegment = 0xF000;

// Built at first use, so code running before main can already call it. Its bytes start at zero,
// which makes a vector not yet set read as 0:0.
std::vector<std::uint8_t>& memory() {
    static std::vector<std::uint8_t> bytes(kMemorySize);
    return bytes;
}

std::map<std::uint32_t, InterruptHandler>& handlers() {
    static std::map<std::uint32_t, InterruptHandler> table;
    return table;
}

// Wraps at one megabyte: FFFF:0010 is FFFF0h + 10h = 100000h, which becomes 0.
std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return ((std::uint32_t{segment} << 4) + offset) % kMemorySize;
}

void setvect(int intno, FarAddress address) {
    std::uint8_t* v = dos_memory(0, static_cast<std::uint16_t>((intno & 0xFF) * 4));
    v[0] = address.offset & 0xFF;
    v[1] = address.offset >> 8;
    v[2] = address.segment & 0xFF;
    v[3] = address.segment >> 8;
}

// Runs the handler at the vector's address, if any; the registers stay as they were otherwise.
void dispatch(int intno, CpuRegs& regs) {
    FarAddress v = getvect(intno);
    // The key is the linear address, so different segment and offset pairs naming the same byte
    // find the same handler.
    auto found = handlers().find(linear(v.segment, v.offset));
    if (found != handlers().end()) found->second(regs);
}

}  // namespace

std::uint8_t* dos_memory(std::uint16_t segment, std::uint16_t offset) {
    return &memory()[linear(segment, offset)];
}

FarAddress getvect(int intno) {
    const std::uint8_t* v = dos_memory(0, static_cast<std::uint16_t>((intno & 0xFF) * 4));
    return {static_cast<std::uint16_t>(v[0] | v[1] << 8),
            static_cast<std::uint16_t>(v[2] | v[3] << 8)};
}

void install_interrupt_handler(int intno, InterruptHandler handler) {
    // Interrupt 33h gets F000:0330, linear F0330h.
    FarAddress stub{static_cast<std::uint16_t>((intno & 0xFF) * 16), kStubSegment};
    handlers()[linear(stub.segment, stub.offset)] = std::move(handler);
    setvect(intno, stub);
}

void remove_interrupt_handler(int intno) {
    FarAddress v = getvect(intno);
    handlers().erase(linear(v.segment, v.offset));
    setvect(intno, {0, 0});
}

int int86x(int intno, REGS* in, REGS* out, SREGS* segs) {
    // The input is copied before `out` is cleared, so both may point at the same registers. BP has
    // no field in REGS and enters as 0.
    CpuRegs r{in->x.ax, in->x.bx, in->x.cx, in->x.dx, in->x.si,
              in->x.di, 0,        segs->ds, segs->es, in->x.flags};
    dispatch(intno, r);
    *out = REGS{};
    out->x = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, static_cast<std::uint16_t>(r.flags & 1), r.flags};
    segs->ds = r.ds;
    segs->es = r.es;
    return r.ax;
}

int int86(int intno, REGS* in, REGS* out) {
    SREGS segs{};
    return int86x(intno, in, out, &segs);
}

void intr(int intno, REGPACK* p) {
    CpuRegs r{p->r_ax, p->r_bx, p->r_cx, p->r_dx, p->r_si,
              p->r_di, p->r_bp, p->r_ds, p->r_es, p->r_flags};
    dispatch(intno, r);
    *p = REGPACK{r.ax, r.bx, r.cx, r.dx, r.bp, r.si, r.di, r.ds, r.es, r.flags};
}
