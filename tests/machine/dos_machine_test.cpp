// The simulated DOS machine: vectors and handlers, far calls with the program's stack, memory
// addressing, character devices and standard input, DOS console input over the PC-98 ring.
#include "machine/dos_machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "machine/boot.h"
#include "machine/dos_device.h"
#include "machine/dos_kernel.h"
#include "machine/dos_pc98_bios.h"

namespace {

// The machine is shared by the whole process. Resetting it on both sides keeps a test's vectors,
// handlers and devices from the next one, and from tests outside this fixture.
class DosMachineTest : public ::testing::Test {
  protected:
    void SetUp() override { dos_machine_reset(); }
    void TearDown() override { dos_machine_reset(); }
};

// Separate in and out show that the registers are copied through: an int86 that did nothing at all
// would leave out zeroed and fail. intr works in place, so a copy made before the call serves for
// comparison.
TEST_F(DosMachineTest, AnEmptyVectorReturnsTheRegistersUnchanged) {
    REGS in{};
    in.x = {0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0, 0};
    REGS out{};
    int86(0x70, &in, &out);
    EXPECT_EQ(std::memcmp(&in.x, &out.x, sizeof in.x), 0);
    REGPACK p{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    REGPACK kept = p;
    intr(0x6F, &p);
    EXPECT_EQ(std::memcmp(&p, &kept, sizeof p), 0);
}

// A FarAddress is offset first, then segment. Vector n lies at n * 4 in segment 0, so 70h is at
// 01C0h, with its segment word at 01C2h. The handler's changes come back through both structures:
// ax goes from 41 to 42, and es into s.
TEST_F(DosMachineTest, AnInterruptRunsTheHandlerItsVectorPointsAt) {
    const FarAddress code{0x0100, 0x3000};
    install_handler_at(code, [](CpuRegs& r) {
        r.ax = static_cast<std::uint16_t>(r.ax + 1);
        r.es = 0x4444;
    });
    setvect(0x70, code);
    EXPECT_EQ(getvect(0x70), code);
    EXPECT_EQ(peekw({0x70 * 4, 0}), 0x0100) << "the table holds offset, then segment";
    EXPECT_EQ(peekw({0x70 * 4 + 2, 0}), 0x3000);
    REGS r{};
    SREGS s{};
    r.x.ax = 41;
    int86x(0x70, &r, &r, &s);
    EXPECT_EQ(r.x.ax, 42);
    EXPECT_EQ(s.es, 0x4444);
    // A vector turned elsewhere no longer reaches it.
    setvect(0x70, {0x0200, 0x3000});
    // No handler is installed at the new address, so ax stays 42; reaching the old one would make
    // it 43.
    int86(0x70, &r, &r);
    EXPECT_EQ(r.x.ax, 42);
}

// Installing by number also fills the vector, and removing sets it back to zero, so that programs
// which look at the table see the same state as those which call the interrupt.
TEST_F(DosMachineTest, TheMouseStubSharesTheTable) {
    install_interrupt_handler(0x33, [](CpuRegs& r) { r.ax = 0xFFFF; });
    EXPECT_NE(getvect(0x33), FarAddress{});
    REGPACK p{};
    intr(0x33, &p);
    EXPECT_EQ(p.r_ax, 0xFFFF);
    remove_interrupt_handler(0x33);
    EXPECT_EQ(getvect(0x33), FarAddress{});
    p = REGPACK{};
    intr(0x33, &p);
    EXPECT_EQ(p.r_ax, 0);
}

TEST_F(DosMachineTest, AFarCallSeesItsStackArgumentsAndReturnsEitherWay) {
    const FarAddress entry{0x0010, 0x4800};
    int pops = 0;
    FarAddress argument{};
    // On entry the far return address takes the 4 bytes at sp, so the arguments start at sp + 4.
    // The segment was pushed first and so lies higher, at sp + 6.
    install_handler_at(entry, [&](CpuRegs& r) {
        EXPECT_EQ(r.ss, kProgramSegment);
        argument = {peekw({static_cast<std::uint16_t>(r.sp + 4), r.ss}),
                    peekw({static_cast<std::uint16_t>(r.sp + 6), r.ss})};
        r.ax = 7;
        // Adding to sp imitates RETF n, where the called code removes its arguments. The lambda
        // holds pops by reference, so the loop below can change it after the installation.
        r.sp = static_cast<std::uint16_t>(r.sp + pops);
    });
    // With 0 the 4 argument bytes are still on the stack after the call, and sp is 4 lower than
    // before; with 4 it is back where it was. The caller restores the saved sp, which is right in
    // either case.
    for (int p : {0, 4}) {
        pops = p;
        std::uint16_t sp = dos_stack_pointer();
        dos_push(0x1234);  // segment
        dos_push(0x5678);  // offset
        REGS r{};
        SREGS s{};
        EXPECT_EQ(far_call(entry, &r, &r, &s), 7);
        EXPECT_EQ(argument, (FarAddress{0x5678, 0x1234}));
        EXPECT_EQ(dos_stack_pointer(), sp - 4 + p) << "RETF " << p;
        dos_set_stack_pointer(sp);
    }
    REGS r{};
    SREGS s{};
    r.x.ax = 99;
    std::uint16_t sp = dos_stack_pointer();
    // Nothing is installed at this address: the call has to come back with the registers and the
    // stack pointer as they were.
    far_call({0x0000, 0x4900}, &r, &r, &s);
    EXPECT_EQ(r.x.ax, 99) << "an entry with no code";
    EXPECT_EQ(dos_stack_pointer(), sp);
}

TEST_F(DosMachineTest, OffsetsWrapInsideTheirSegment) {
    // The low byte goes to offset FFFFh and the high byte to offset 0 of the same segment, not to
    // the next address in linear memory.
    pokew({0xFFFF, 0x3000}, 0xBBAA);
    EXPECT_EQ(peekb({0xFFFF, 0x3000}), 0xAA);
    EXPECT_EQ(peekb({0x0000, 0x3000}), 0xBB);
    // Past the first megabyte the address wraps to its start, as on an 8086.
    pokeb({0xFFFF, 0xFFFF}, 0x5A);
    // FFFFh * 16 + FFFFh is 10FFEFh; without the bit above the first megabyte, 0FFEFh is left.
    EXPECT_EQ(peekb({0xFFEF, 0x0000}), 0x5A);
}

TEST_F(DosMachineTest, DevicesOpenByNameAndAnswerTheirIoctls) {
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6};
    // Six bytes of control data: a request for 4 gets 4, and one for 8 gets the 6 there are.
    install_char_device("MS$KANJI", kDeviceIsCharacter | kDeviceTakesControlData, data);
    install_char_device("FP$VJE", kDeviceIsCharacter);
    EXPECT_LT(_open("MS$KANJI", kDosReadOnly), 0) << "only through @:";
    EXPECT_LT(_open("@:MS$KANJ", kDosReadOnly), 0);
    EXPECT_LT(_open("@:MS$KANJI", 1), 0) << "for reading only";
    int h = _open("@:MS$KANJI", kDosReadOnly);
    // Handles 0 to 4 are the standard ones DOS opens for a program.
    ASSERT_GE(h, 5);
    EXPECT_EQ(ioctl(h, 0), kDeviceIsCharacter | kDeviceTakesControlData);
    std::uint8_t got[8] = {};
    EXPECT_EQ(ioctl(h, 2, got, 4), 4);
    EXPECT_EQ(std::memcmp(got, data, 4), 0);
    EXPECT_EQ(got[4], 0) << "never more than asked for";
    EXPECT_EQ(ioctl(h, 2, got, 8), 6);
    EXPECT_EQ(ioctl(h, 3, got, 8), -1);
    EXPECT_EQ(_close(h), 0);
    EXPECT_EQ(_close(h), -1);
    EXPECT_EQ(ioctl(h, 0), -1);

    int v = _open("@:FP$VJE", kDosReadOnly);
    EXPECT_EQ(ioctl(v, 2, got, 4), -1) << "a device that takes no control data";
    _close(v);
    remove_char_device("FP$VJE");
    EXPECT_LT(_open("@:FP$VJE", kDosReadOnly), 0);
}

// DOS gives a program 20 handles by default; less the 5 standard ones, 15 can be opened. Closing
// one has to make room for exactly the open that follows.
TEST_F(DosMachineTest, HandlesRunOutAndComeBack) {
    install_char_device("FP$VJE", kDeviceIsCharacter);
    std::vector<int> open;
    for (int h; (h = _open("@:FP$VJE", kDosReadOnly)) >= 0;) open.push_back(h);
    EXPECT_EQ(open.size(), 15u);
    _close(open.back());
    EXPECT_GE(_open("@:FP$VJE", kDosReadOnly), 0);
}

// Standard input is a character device exactly when the real one is a terminal.
TEST_F(DosMachineTest, StandardInputIsTheConsoleOnlyOnATerminal) {
    // Descriptor 0 belongs to the whole test process, so it is kept here and put back at the end.
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    // A pseudo-terminal gives the test a real terminal even when it runs without one. O_NOCTTY
    // keeps it from becoming the process's controlling terminal.
    int tty = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(tty, 0);
    ASSERT_EQ(grantpt(tty), 0);
    ASSERT_EQ(unlockpt(tty), 0);
    int slave = open(ptsname(tty), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    int file = open("/dev/null", O_RDONLY);
    struct Row {
        int fd;
        bool character;
    } rows[] = {{slave, true}, {file, false}};
    for (const Row& row : rows) {
        // The new input goes in before the reset, so that the machine starts with it and not with
        // the one before.
        dup2(row.fd, 0);
        dos_machine_reset();
        int info = ioctl(0, 0);
        EXPECT_EQ((info & kDeviceIsCharacter) != 0, row.character);
        std::uint8_t buffer[22];
        EXPECT_EQ(ioctl(0, 2, buffer, sizeof buffer), -1) << "no control data";
    }
    // Put back before the descriptors are closed, and so before TearDown resets the machine.
    dup2(saved, 0);
    for (int fd : {saved, tty, slave, file}) close(fd);
}

TEST_F(DosMachineTest, CtrlBreakCheckingIsKept) {
    EXPECT_EQ(getcbrk(), 0);
    EXPECT_EQ(setcbrk(1), 1);
    EXPECT_EQ(getcbrk(), 1);
    setcbrk(0);
    EXPECT_EQ(getcbrk(), 0);
}

TEST_F(DosMachineTest, DirectConsoleInputReadsTheKeyRing) {
    // Three words stored at the end of the ring, the third wrapped to its start.
    pokew({0x051E, 0}, 0x1E61);
    pokew({0x0520, 0}, 0x3062);
    pokew({0x0502, 0}, 0x2E63);
    pokew(kKeyHead, 0x051E);
    // Head 051Eh and tail 0504h hold three words across the wrap. The low byte of each is the
    // character, 61h for a, and the high byte the scan code.
    pokew(kKeyTail, 0x0504);
    pokeb(kKeyCount, 3);
    std::string read;
    REGS r{};
    for (int k = 0; k < 4; ++k) {
        // r also receives the results, so the function and FFh, which asks for input, are set anew
        // for each call. The fourth finds the ring empty: al is 0, the zero flag is set, and the
        // head has caught up with the tail.
        r.h.ah = 0x06;
        r.h.dl = 0xFF;
        int86(0x21, &r, &r);
        read += r.h.al ? static_cast<char>(r.h.al) : '.';
        EXPECT_EQ((r.x.flags & 0x40) != 0, r.h.al == 0) << "zero flag when nothing is waiting";
    }
    EXPECT_EQ(read, "abc.");
    EXPECT_EQ(peekw(kKeyHead), 0x0504);
    EXPECT_EQ(peekb(kKeyCount), 0);
}

// The watcher is given the new state at each change, so one disable and one enable leave false,
// then true.
TEST_F(DosMachineTest, TheInterruptFlagIsWatched) {
    std::vector<bool> seen;
    watch_interrupt_flag([&](bool on) { seen.push_back(on); });
    disable_interrupts();
    EXPECT_FALSE(interrupts_enabled());
    enable_interrupts();
    EXPECT_TRUE(interrupts_enabled());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace
