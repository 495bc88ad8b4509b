#include "support/fep_drivers.h"

#include <cstring>
#include <sstream>

#include "input_method/fep.h"
#include "input_method/fep_state.h"
#include "machine/boot.h"
#include "machine/dos_device.h"

namespace {

int reg_value(const CpuRegs& r, Reg reg) {
    switch (reg) {
        case Reg::ax:
            return r.ax;
        case Reg::ah:
            return r.ax >> 8;
        case Reg::al:
            return r.ax & 0xFF;
        case Reg::bx:
            return r.bx;
        case Reg::bl:
            return r.bx & 0xFF;
        case Reg::cx:
            return r.cx;
        case Reg::cl:
            return r.cx & 0xFF;
        case Reg::dx:
            return r.dx;
        case Reg::dl:
            return r.dx & 0xFF;
    }
    return -1;
}

const char* reg_name(Reg reg) {
    static const char* names[] = {"AX", "AH", "AL", "BX", "BL", "CX", "CL", "DX", "DL"};
    return names[static_cast<int>(reg)];
}

std::string describe(const Call& c, const Expect& like) {
    std::ostringstream out;
    out << "INT " << std::hex << c.vec;
    for (const RegValue& rv : like.regs)
        out << ' ' << reg_name(rv.reg) << '=' << reg_value(c.in, rv.reg);
    return out.str();
}

}  // namespace

std::string describe(const Expect& e) {
    std::ostringstream out;
    out << "INT " << std::hex << e.vec;
    for (const RegValue& rv : e.regs) out << ' ' << reg_name(rv.reg) << '=' << rv.value;
    return out.str();
}

FarAddress driver_entry(int vec) {
    return {0x0100, static_cast<std::uint16_t>(0x2000 + (vec & 0xFF) * 0x20)};
}

void place_signature(int vec, unsigned offset, unsigned relative, const std::string& bytes) {
    FarAddress entry = driver_entry(vec);
    FarAddress at{static_cast<std::uint16_t>((relative ? entry.offset : 0) + offset),
                  entry.segment};
    dos_write_bytes(at, bytes.data(), bytes.size());
    setvect(vec, entry);
}

void add_device(const std::string& name, std::uint16_t info,
                const std::vector<std::uint8_t>& control) {
    install_char_device(name, info, control);
}

void in_console_driver(int vec) {
    place_signature(vec, 0x0A, 0, "CON     ");
}

std::vector<std::uint8_t> fixer_record(std::int16_t version, FarAddress v3func, std::int16_t v3vec,
                                       std::size_t bytes) {
    // Written byte by byte, apart from the record type the program reads it with.
    auto word = [](int v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v & 0xFF),
                                         static_cast<std::uint8_t>((v >> 8) & 0xFF)};
    };
    std::vector<std::uint8_t> out{'F', 'I', 'X', 'E', 'R', ' ', ' ', ' '};
    for (int v : {int{version}, int{v3func.offset}, int{v3func.segment}, int{v3vec}, 0, 0, -1}) {
        std::vector<std::uint8_t> w = word(v);
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(bytes);
    return out;
}

void MsKanji::install() const {
    std::uint8_t control[4];
    std::memcpy(control, &entry, 4);
    add_device(device, info, {control, control + entry_bytes});
    install_handler_at(entry, [me = *this](CpuRegs& r) {
        ++*me.calls;
        FarAddress bufp{peekw({static_cast<std::uint16_t>(r.sp + 4), r.ss}),
                        peekw({static_cast<std::uint16_t>(r.sp + 6), r.ss})};
        Funcparm call = dos_load<Funcparm>(bufp);
        if (call.wFunc == kMsknjGetName) {
            Kkname k{};
            k.wLevel = me.level;
            std::memcpy(k.rgchName, me.name.data(), 8);
            dos_store(call.lpKkname, k);
        } else if (call.wFunc == kMsknjMode && me.on_mode) {
            me.on_mode(call);
            dos_store(bufp, call);
        }
        r.ax = me.result;
        if (me.pops_argument) r.sp += 4;  // RETF 4
    });
}

void FepTest::SetUp() {
    dos_machine_reset();
    set_standard_input(0);
    fep_state_reset();
}

void FepTest::TearDown() {
    dos_machine_reset();
    fep_state_reset();
}

void FepTest::hook(int vec, std::function<void(CpuRegs&)> reply) {
    FarAddress entry = driver_entry(vec);
    install_handler_at(entry, [this, vec, reply](CpuRegs& r) {
        calls_.push_back({vec, r});
        if (reply) reply(r);
    });
    setvect(vec, entry);
}

std::vector<Call> FepTest::take_calls() {
    std::vector<Call> out;
    out.swap(calls_);
    return out;
}

void FepTest::expect_calls(const std::vector<Expect>& expected) {
    std::vector<Call> got = take_calls();
    std::ostringstream seen;
    for (std::size_t k = 0; k < got.size(); ++k)
        seen << (k ? "; " : "") << describe(got[k], k < expected.size() ? expected[k] : Expect{});
    ASSERT_EQ(got.size(), expected.size()) << "calls: " << seen.str();
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].vec, expected[k].vec) << "call " << k << ": " << seen.str();
        for (const RegValue& rv : expected[k].regs)
            EXPECT_EQ(reg_value(got[k].in, rv.reg), rv.value)
                << "call " << k << " " << reg_name(rv.reg) << ": expected " << describe(expected[k])
                << ", got " << seen.str();
    }
}
