// Simulated resident input methods for the input-method tests: devices, handler signatures,
// interrupt handlers that record what they are sent, and a fresh machine per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/dos_device.h"
#include "machine/dos_machine.h"
#include "machine/dos_msknj.h"

// The registers a call is checked by.
enum class Reg { ax, ah, al, bx, bl, cx, cl, dx, dl };
struct RegValue {
    Reg reg;
    int value;
};
// An interrupt call expected: its number and the registers that must hold the given values.
struct Expect {
    int vec;
    std::vector<RegValue> regs;
};
std::string describe(const Expect& e);

// What a recording handler saw.
struct Call {
    int vec;
    CpuRegs in;
};

// Each driver's code lies in a segment of its own, the entry at offset 0100h.
FarAddress driver_entry(int vec);
// The byte string `bytes` in the driver segment of `vec`: at the segment's start plus `offset`
// (relative 0) or at the entry plus `offset` (relative 1). Points the vector at the entry.
void place_signature(int vec, unsigned offset, unsigned relative, const std::string& bytes);
void add_device(const std::string& name, std::uint16_t info = 0x0080,
                const std::vector<std::uint8_t>& control = {});
// "CON     " at offset 0Ah of the driver segment: the handler lies in the console driver.
void in_console_driver(int vec);

// The FIXER identification record as standard input's control data.
std::vector<std::uint8_t> fixer_record(std::int16_t version, FarAddress v3func, std::int16_t v3vec,
                                       std::size_t bytes = 22);

// A small MS-KANJI style interface: a device whose control data is its far entry; the entry
// fills the name record of function 1 and hands the call record of function 5 to `on_mode`,
// which may change it.
struct MsKanji {
    explicit MsKanji(std::string name_of_device, FarAddress at = {0x0200, 0x4800})
        : device(std::move(name_of_device)), entry(at) {}
    std::string device;
    std::string name = "MSIME   ";
    std::int16_t level = 1;
    std::uint16_t result = 0;
    bool pops_argument = false;
    std::size_t entry_bytes = 4;
    FarAddress entry;
    std::uint16_t info = kDeviceIsCharacter | kDeviceTakesControlData;
    std::function<void(Funcparm&)> on_mode;
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    void install() const;
};

// A fresh machine with standard input a file, the input-method control as at load, and
// recording handlers on request.
class FepTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a recording handler at the driver entry of `vec` (once per vector); `reply` then
    // answers every call, given the registers as they come back.
    void hook(int vec, std::function<void(CpuRegs&)> reply = {});
    // The calls recorded since the last take, in order.
    std::vector<Call> take_calls();
    void expect_calls(const std::vector<Expect>& expected);

    std::vector<Call> calls_;
};
