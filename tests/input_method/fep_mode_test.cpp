// Mode switching for every kind: the registers, key words and calls sent for reading, for
// switching on with the kind's on-mode and for switching off, and the mode returned.
#include "input_method/fep_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "input_method/fep.h"
#include "input_method/fep_find.h"
#include "input_method/fep_state.h"
#include "input_method/fep_uncalled.h"
#include "machine/dos_device.h"
#include "machine/dos_kernel.h"
#include "machine/dos_msknj.h"
#include "machine/dos_pc98_bios.h"
#include "support/fep_drivers.h"

namespace {

using R = Reg;

// Tests that run several kinds call SetUp() again for each one, so that no hook, device or key
// word of the kind before can lead detection to a wrong kind.
class FepModeTest : public FepTest {
  protected:
    // Detection finds the kind as at start-up.
    void find(const std::function<void()>& install, int kind) {
        // The driver has to be in place before fep_raw_init() looks for it. A failed ASSERT leaves
        // only this helper, so the test itself goes on with the wrong kind and its later failures
        // follow from the first.
        install();
        ASSERT_EQ(fep_raw_init(), kind);
        // Drops the calls recorded so far, so that the next expect_calls() sees just those of the
        // mode functions.
        take_calls();
    }
};

TEST_F(FepModeTest, KindNothingFoundTouchesNothing) {
    // The tests below use kinds 1 to 37, so 38 is the first number past them, 99 one far beyond,
    // and 0 stands for nothing found.
    for (int kind : {0, 38, 99}) {
        SetUp();
        // The kind is set by hand, as detection would not give these numbers.
        fep_state().kind = static_cast<FepKind>(kind);
        // A copy of the whole first megabyte: a key word put in the ring or a mode byte changed
        // anywhere in it would make the comparison at the end fail.
        std::vector<std::uint8_t> before(dos_memory(0, 0), dos_memory(0, 0) + 0x100000);
        EXPECT_EQ(fep_mode(1), 0);
        EXPECT_EQ(fep_mode(-1), 0);
        // A kind beyond the table has no on-mode: switching it on reads no byte past it.
        EXPECT_EQ(fep_on_mode(static_cast<FepKind>(kind)), 0);
        fep_force_on();
        EXPECT_EQ(std::vector<std::uint8_t>(dos_memory(0, 0), dos_memory(0, 0) + 0x100000), before);
    }
}

// Kinds read and switched by software interrupts: the driver answers every call at `reply_vec`
// with the value it holds.
struct RegisterKind {
    // One row is run by RegisterKindsReadAndSwitch. Neither switch list holds the read that
    // precedes a switch; the test puts `read` in front itself.
    int kind;
    std::function<void()> install;
    int reply_vec;
    std::function<void(CpuRegs&, int)> reply;
    int on_value;  // what the driver holds while on
    // Differs from on_value where the driver's answer is masked: kind 16 holds 3 and reads as 1,
    // kind 28 holds FFh and reads as 80h.
    int read_on;   // what fep_mode gives back for it
    Expect read;
    std::vector<Expect> switch_on;   // with the kind's on-mode
    std::vector<Expect> switch_off;  // with mode 0
};

// The value is ORed in without a mask, so it must fit in 8 bits; AH keeps what the caller sent.
auto in_al = [](CpuRegs& r, int v) { r.ax = static_cast<std::uint16_t>((r.ax & 0xFF00) | v); };
auto in_dl = [](CpuRegs& r, int v) { r.dx = static_cast<std::uint16_t>((r.dx & 0xFF00) | v); };
// Kinds 9 and 31 point ES:BX at a status block with the mode in its byte 5.
auto in_block = [](CpuRegs& r, int v) {
    // ES:BX is 5000:0020, so byte 5 of the block is at 5000:0025. FarAddress takes the offset
    // first and the segment second.
    r.es = 0x5000;
    r.bx = 0x0020;
    pokeb({0x0025, 0x5000}, static_cast<std::uint8_t>(v));
};
// Gives back an installer and adds nothing yet: the table is built before any test runs, while the
// device must be added after SetUp().
auto device = [](const char* name) { return [name] { add_device(name); }; };
auto signature = [](int vec, unsigned offset, unsigned relative, const char* bytes) {
    // Captured by value, because the installer runs long after the call that made it has returned.
    return [=] { place_signature(vec, offset, relative, bytes); };
};

// clang-format off
const RegisterKind register_kinds[] = {
    {5, device("FP$VJE"), 0x70, in_al, 2, 2, {0x70, {{R::ax, 0}}},
     {{0x70, {{R::ah, 1}, {R::al, 2}}}}, {{0x70, {{R::ah, 1}, {R::al, 0}}}}},
    {12, device("FP$EGB2"), 0x70, in_al, 2, 2, {0x70, {{R::ax, 0}}},
     {{0x70, {{R::ah, 1}, {R::al, 2}}}, {0x70, {{R::ax, 0x1200}}}},
     {{0x70, {{R::ah, 1}, {R::al, 0}}}, {0x70, {{R::ax, 0x1200}}}}},
    {13, signature(0x70, 0x28, 0, "ERGO"), 0x70, in_al, 2, 2, {0x70, {{R::ax, 0}}},
     {{0x70, {{R::ah, 1}, {R::al, 2}}}}, {{0x70, {{R::ah, 1}, {R::al, 0}}}}},
    {6, device("FP$ATOK6"), 0x6F, in_al, 1, 1, {0x6F, {{R::ah, 0x66}, {R::al, 0}}},
     {{0x6F, {{R::ah, 1}, {R::al, 0}}}}, {{0x6F, {{R::ah, 0x0B}, {R::al, 0}}}}},
    {20, signature(0x6F, 0x03, 1, "ATOKI"), 0x6F, in_al, 1, 1, {0x6F, {{R::ah, 0x66}, {R::al, 0}}},
     {{0x6F, {{R::ah, 1}, {R::al, 0}}}}, {{0x6F, {{R::ah, 0x0B}, {R::al, 0}}}}},
    {33, signature(0x65, 0x0D, 1, "ATOK6020"), 0x65, in_al, 1, 1, {0x65, {{R::ah, 0x66}}},
     {{0x65, {{R::ah, 1}, {R::al, 0}}}}, {{0x65, {{R::ah, 0x0B}, {R::al, 0}}}}},
    {34, signature(0x60, 0x45, 1, "7TO6"), 0x60, in_al, 1, 1, {0x60, {{R::ah, 0x66}}},
     {{0x60, {{R::ah, 1}, {R::al, 0}}}}, {{0x60, {{R::ah, 0x0B}, {R::al, 0}}}}},
    {9, signature(0x70, 0x12, 0, "MTTK  "), 0x70, in_block, 1, 1, {0x70, {{R::ah, 0x15}}},
     {{0x70, {{R::ah, 0}, {R::al, 1}}}}, {{0x70, {{R::ah, 0}, {R::al, 0}}}}},
    {31, signature(0x6F, 0x12, 0, "MTTK"), 0x6F, in_block, 1, 1, {0x6F, {{R::ah, 0x15}}},
     {{0x6F, {{R::ah, 0}, {R::al, 1}}}}, {{0x6F, {{R::ah, 0}, {R::al, 0}}}}},
    {10, device("FP$KTN"), 0x48, in_al, 1, 1, {0x48, {{R::ax, 0x0200}}},
     {{0x48, {{R::ah, 3}, {R::al, 1}}}}, {{0x48, {{R::ah, 3}, {R::al, 0}}}}},
    {15, device("FP$WX2"), 0x70, in_al, 1, 1, {0x70, {{R::ah, 0x4C}, {R::al, 0}}},
     {{0x70, {{R::ah, 0}, {R::al, 1}}}}, {{0x70, {{R::ah, 0}, {R::al, 0}}}}},
    {30, signature(0x6C, 0x22, 0, "WX      "), 0x6C, in_al, 1, 1, {0x6C, {{R::ah, 0x4C}, {R::al, 0}}},
     {{0x6C, {{R::ah, 0}, {R::al, 1}}}}, {{0x6C, {{R::ah, 0}, {R::al, 0}}}}},
    // Only bit 0 of DL tells the mode.
    {16, device("FP$MGR2"), 0x70, in_dl, 0x03, 1, {0x70, {{R::ah, 0}}},
     {{0x46, {{R::ah, 0}, {R::al, 1}}}}, {{0x46, {{R::ah, 0}, {R::al, 0}}}}},
    {17, signature(0x70, 0x0A, 0, "JJ1_V"), 0x70, in_dl, 0x01, 1, {0x70, {{R::ah, 0}}},
     {{0x46, {{R::ah, 0}, {R::al, 1}}}}, {{0x46, {{R::ah, 0}, {R::al, 0}}}}},
    {24, device("FP$JOKER"), 0xF1, in_al, 1, 1, {0xF1, {{R::ah, 0x8F}}},
     {{0xF1, {{R::ax, 0x8686}}}}, {{0xF1, {{R::ax, 0x8585}}}}},
    {27, [] { in_console_driver(0xC0); in_console_driver(0xC3); }, 0xC0, in_al, 2, 2,
     {0xC0, {{R::ax, 0x0100}}}, {{0xC0, {{R::ah, 0}, {R::al, 2}}}}, {{0xC0, {{R::ah, 0}, {R::al, 0}}}}},
    // Only bit 7 of AL tells the mode.
    {28, signature(0x16, 0x02, 1, "K,YUGEV"), 0x16, in_al, 0xFF, 0x80, {0x16, {{R::ax, 0x0800}}},
     {{0x16, {{R::ah, 7}, {R::al, 0x80}}}}, {{0x16, {{R::ah, 7}, {R::al, 0}}}}},
    {29, device("$NIHONGO"), 0x16, in_al, 0x80, 0x80, {0x16, {{R::ax, 0x0800}}},
     {{0x16, {{R::ah, 7}, {R::al, 0x80}}}}, {{0x16, {{R::ah, 7}, {R::al, 0}}}}},
    {32, device("(ERGOSFT"), 0x83, in_al, 1, 1, {0x83, {{R::cl, 0x0E}}},
     {{0x83, {{R::cl, 0x0B}, {R::bl, 1}}}}, {{0x83, {{R::cl, 0x0B}, {R::bl, 0}}}}},
    {36, device("IAEAT7%%"), 0x16, in_dl, 0x80, 0x80, {0x16, {{R::ax, 0x1301}}},
     {{0x16, {{R::ax, 0x1300}, {R::dl, 0x80}}}}, {{0x16, {{R::ax, 0x1300}, {R::dl, 0}}}}},
    // FIXER through its interrupt: the mode in DL.
    {11, [] { set_standard_input(kDeviceIsCharacter | kDeviceTakesControlData, fixer_record(0x400, {}, 0x62)); },
     0x62, in_dl, 1, 1, {0x62, {{R::ax, 0x0901}, {R::dl, 0}}},
     {{0x62, {{R::ax, 0x0900}, {R::dl, 1}}}}, {{0x62, {{R::ax, 0x0900}, {R::dl, 0}}}}},
};
// clang-format on

TEST_F(FepModeTest, RegisterKindsReadAndSwitch) {
    for (const RegisterKind& k : register_kinds) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind);
        SetUp();
        // The hooks hold a reference to this variable, so a new value here is what the driver
        // answers next. The switch calls do not change it; the test must do that itself.
        int held = 0;
        // Collects each vector the row mentions, since reading and switching can differ: kinds 16
        // and 17 are read through 70h but switched through 46h. A vector listed twice simply gets
        // the same hook again.
        std::vector<int> vecs{k.reply_vec, k.read.vec};
        for (const auto* list : {&k.switch_on, &k.switch_off})
            for (const Expect& e : *list) vecs.push_back(e.vec);
        // Just the reply vector answers with the held value. Another vector gets an empty
        // function, so its call leaves the registers alone.
        for (int v : vecs)
            hook(v, v == k.reply_vec
                        ? std::function<void(CpuRegs&)>([&](CpuRegs& r) { k.reply(r, held); })
                        : std::function<void(CpuRegs&)>());
        find(k.install, k.kind);

        held = k.on_value;
        EXPECT_EQ(fep_mode(-1), k.read_on) << "reading";
        expect_calls({k.read});

        // Asking for the current mode must cost one read and no switch call.
        EXPECT_EQ(fep_mode(k.read_on), k.read_on) << "asking for the mode it has";
        expect_calls({k.read});

        // With the driver off, fep_mode() must read first, then switch, and return the mode from
        // before the switch, which is 0.
        held = 0;
        EXPECT_EQ(fep_mode(fep_on_mode(static_cast<FepKind>(k.kind))), 0) << "switching on";
        std::vector<Expect> on{k.read};
        on.insert(on.end(), k.switch_on.begin(), k.switch_on.end());
        expect_calls(on);

        // Put back by hand, as the driver here did not act on the switch-on call. Otherwise the
        // request for 0 would find the mode already off and send nothing.
        held = k.on_value;
        EXPECT_EQ(fep_mode(0), k.read_on) << "switching off";
        std::vector<Expect> off{k.read};
        off.insert(off.end(), k.switch_off.begin(), k.switch_off.end());
        expect_calls(off);
    }
}

TEST_F(FepModeTest, Kind10SwitchesWithCtrlBreakCheckingOff) {
    // Stays -1 if no call with AH = 3 arrives, so a missing switch fails the test as well as one
    // made with checking on.
    int checking_seen = -1;
    hook(0x48, [&](CpuRegs& r) {
        if ((r.ax >> 8) == 3) checking_seen = getcbrk();
        // With AL cleared the driver reads as off, so each fep_mode(1) is a real change and sends
        // the switch call.
        r.ax &= 0xFF00;  // reads off
    });
    find(device("FP$KTN"), 10);
    setcbrk(1);
    fep_mode(1);
    EXPECT_EQ(checking_seen, 0);
    EXPECT_EQ(getcbrk(), 1) << "restored";
    // The second round starts with checking off: it must come back as it was, not simply be turned
    // on.
    setcbrk(0);
    fep_mode(1);
    EXPECT_EQ(getcbrk(), 0);
}

TEST_F(FepModeTest, Kind11ThroughItsEntryGetsAxAndDl) {
    const FarAddress entry{0x0040, 0x5500};
    // Calls to the far entry do not come through an interrupt, so the test keeps its own list of
    // AX and DL.
    std::vector<std::pair<int, int>> sent;
    int held = 1;
    install_handler_at(entry, [&](CpuRegs& r) {
        sent.emplace_back(r.ax, r.dx & 0xFF);
        // Only the read, 0901h, is answered; the switch call 0900h leaves DX as it came.
        if (r.ax == 0x0901) r.dx = static_cast<std::uint16_t>(held);
    });
    find(
        [&] {
            // The record carries the entry address and -1 for the interrupt. The kind 11 row of
            // the table above has it the other way round: an empty address and 62h.
            set_standard_input(kDeviceIsCharacter | kDeviceTakesControlData,
                               fixer_record(0x400, entry, -1));
        },
        11);
    EXPECT_EQ(fep_mode(0), 1);
    // The list is not cleared after find(), so this also shows that detection sends nothing
    // through the entry. What is left is the read with DL = 0, then the switch to 0.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0x0901, 0}, {0x0900, 0}}));
}

// Kind 18 is opened and closed around its use, and switched through interrupt DCh.
TEST_F(FepModeTest, Kind18OpensClosesAndSwitchesThroughDch) {
    hook(0xDC);
    add_device("FP$NEC");
    // With the mode on, fep_init() sends F0h right after the opening E0h.
    pokeb(kCrtMode, 2);  // on
    EXPECT_EQ(fep_init(), 18);
    expect_calls({{0xDC, {{R::cl, 0xE0}, {R::ax, 0}}}, {0xDC, {{R::cl, 0xF0}, {R::ax, 0}}}});
    // The hooked DCh does not touch the mode byte, so the test turns it off itself. fep_term()
    // then sends EFh while the driver is still open, and E1h as the last call.
    pokeb(kCrtMode, 0);
    fep_term();
    expect_calls({{0xDC, {{R::cl, 0xEF}, {R::ax, 0}}}, {0xDC, {{R::cl, 0xE1}, {R::ax, 0}}}});
}

TEST_F(FepModeTest, MsKanjiKindsSendTheirModeWords) {
    for (int kind : {4, 21}) {
        SCOPED_TRACE(kind);
        SetUp();
        std::vector<std::uint16_t> sent;
        std::uint16_t reply = 0;
        MsKanji ime(kind == 4 ? "MS$KANJI" : "$KANJI");
        ime.on_mode = [&](Funcparm& call) {
            // The word is noted before the answer overwrites it, so `sent` holds what fep_mode()
            // asked. A word of 0 is a read and is answered in the same field; other words are left
            // alone.
            sent.push_back(call.wMode);
            if (call.wMode == 0) call.wMode = reply;
        };
        find([&] { ime.install(); }, kind);

        // The five rows fit one rule: bit 0 set is off (9 and 5); otherwise bit 2 set is mode 1
        // (6), and bit 2 clear is mode 2 (0Ah and 0).
        struct Read {
            std::uint16_t wMode;
            int mode;
        } reads[] = {{0x0009, 0}, {0x0005, 0}, {0x0006, 1}, {0x000A, 2}, {0x0000, 2}};
        for (const Read& r : reads) {
            reply = r.wMode;
            EXPECT_EQ(fep_mode(-1), r.mode) << std::hex << r.wMode;
        }
        sent.clear();
        // Each list starts with the 0 of the read. The switch word is 8000h plus the word of the
        // wanted mode, so mode 2 is sent as 800Ah. Going from mode 1 to mode 2 is a real switch,
        // while 2 to 2 stops after the read.
        struct Switch {
            int from;  // wMode read
            int to;
            std::vector<std::uint16_t> words;
        } switches[] = {
            {0x0009, 2, {0, 0x800A}}, {0x0009, 1, {0, 0x8006}}, {0x000A, 0, {0, 0x8009}},
            {0x0006, 2, {0, 0x800A}}, {0x000A, 2, {0}},
        };
        for (const Switch& s : switches) {
            reply = static_cast<std::uint16_t>(s.from);
            sent.clear();
            fep_mode(s.to);
            EXPECT_EQ(sent, s.words) << std::hex << s.from << " to " << s.to;
        }
        EXPECT_EQ(fep_on_mode(static_cast<FepKind>(kind)), 2);
    }
}

TEST_F(FepModeTest, Atok7KindsTalkThroughAPacketOnTheStack) {
    for (int kind : {7, 35}) {
        SCOPED_TRACE(kind);
        SetUp();
        int vec = kind == 7 ? 0x6F : 0x60;
        struct Sent {
            int ax, word0;
            // Whether the packet lay wholly inside the stack space taken since the test noted the
            // stack pointer.
            bool packet_on_stack;
        };
        std::vector<Sent> sent;
        int reply = 0;
        std::uint16_t sp_before = dos_stack_pointer();
        // The driver answers 20h bytes behind the address driver_entry() gives, not at that
        // address.
        install_handler_at(driver_entry(vec) + 0x20, [&](CpuRegs& r) {
            FarAddress packet{r.bx, r.es};
            // The packet must be in the stack segment, start at or above SP so that a push cannot
            // overwrite it, and end its 64 bytes no higher than the stack pointer from before the
            // call.
            bool on_stack = r.es == r.ss && r.bx >= r.sp && r.bx + 64 <= sp_before;
            // The first word is copied before the answer to a read replaces it.
            sent.push_back({r.ax, peekw(packet), on_stack});
            if (r.ax == 3) pokew(packet, static_cast<std::uint16_t>(reply));
        });
        find(
            [&] {
                place_signature(vec, 0x30, 1, "ATOK7");
                // Both kinds carry the same signature; kind 35 has this device and vector 60h in
                // addition.
                if (kind == 35) add_device("ATOK7I%%");
            },
            kind);
        // A value other than 0 in the first word counts as on and comes back as 1, here for 1234h
        // and later for 5.
        reply = 0x1234;
        EXPECT_EQ(fep_mode(-1), 1);
        reply = 0;
        EXPECT_EQ(fep_mode(-1), 0);
        EXPECT_EQ(fep_mode(1), 0);
        reply = 5;
        EXPECT_EQ(fep_mode(0), 1);
        // Stops here on a wrong count, since the loop below would otherwise index past the six
        // expected rows.
        ASSERT_EQ(sent.size(), 6u);
        // Reads send AX = 3 with FFFFh in the first word, so an unanswered packet cannot pass for
        // off. Switching sends AX = 1 for on or 2 for off, with 0 in that word. The four
        // fep_mode() calls before it make two plain reads and two read-and-switch pairs.
        int expected[][2] = {{3, 0xFFFF}, {3, 0xFFFF}, {3, 0xFFFF}, {1, 0}, {3, 0xFFFF}, {2, 0}};
        for (std::size_t k = 0; k < sent.size(); ++k) {
            EXPECT_EQ(sent[k].ax, expected[k][0]) << k;
            EXPECT_EQ(sent[k].word0, expected[k][1]) << k;
            EXPECT_TRUE(sent[k].packet_on_stack) << k;
        }
        // The space for the packet is given back after the calls.
        EXPECT_EQ(dos_stack_pointer(), sp_before);
    }
}

// A mode held by the driver, a request, what fep_mode returns and the switch calls after the read.
struct HeldRow {
    // A request of -1 only reads. The result is then 0 for an off value, but a request for a mode
    // gives back the driver's value as it was.
    int held, request, result;
    std::vector<Expect> switches;
};

class FepNormalisedModeTest : public FepModeTest {
  protected:
    void check(const Expect& read, const std::vector<HeldRow>& rows) {
        for (const HeldRow& row : rows) {
            SCOPED_TRACE(testing::Message() << std::hex << row.held << " asked " << row.request);
            held = row.held;
            EXPECT_EQ(fep_mode(row.request), row.result);
            // The read comes first and just once; a row with no switches expects nothing after it.
            std::vector<Expect> expected{read};
            expected.insert(expected.end(), row.switches.begin(), row.switches.end());
            expect_calls(expected);
        }
    }
    // A member and not a local, because check() sets it while the hook made in the test body reads
    // it through `this`.
    int held = 0;
};

// Off means that the value AND 84h is 0 or 4. D1h AND 84h is 80h, so it is on and comes back as
// D1h. Held at 54h, a plain read gives 0 but a switch returns 54h, bits and all.
TEST_F(FepNormalisedModeTest, Kind26CountsBit2AloneAsOff) {
    hook(0xEC, [&](CpuRegs& r) {
        if (r.ax == 0x0300) r.ax = static_cast<std::uint16_t>(held);
    });
    find(device("FP$OAK"), 26);
    // clang-format off
    check({0xEC, {{R::ax, 0x0300}}}, {
        {0x54, -1, 0, {}},  // 54h AND 84h = 4: off
        {0x00, -1, 0, {}},
        {0xD1, -1, 0xD1, {}},
        {0x54, 0xD1, 0x54, {{0xEC, {{R::ah, 2}, {R::al, 0xD1}}}}},
        {0xD1, 0, 0xD1, {{0xEC, {{R::ah, 2}, {R::al, 0x54}}}}},     // (D1h AND 50h) OR 4
        {0xF5, 0x04, 0xF5, {{0xEC, {{R::ah, 2}, {R::al, 0x54}}}}},  // 4 is an off request too
        {0xD1, 0x80, 0xD1, {}},  // on to another on value: nothing
        {0x54, 0, 0x54, {}},
    });
    // clang-format on
}

// The mode is in the bits of 87h, and the bits of 78h are carried over from the driver. Held at
// 38h and asked for 01h, it gets 01h OR 38h = 39h. Held at C5h and asked for 0, it gets C5h AND
// 78h = 40h.
TEST_F(FepNormalisedModeTest, Kind37KeepsTheOtherBitsOfItsMode) {
    hook(0x16, [&](CpuRegs& r) {
        if (r.ax == 0x1301) r.dx = static_cast<std::uint16_t>(held);
    });
    find(device("$IBMAIAS"), 37);
    // clang-format off
    check({0x16, {{R::ax, 0x1301}}}, {
        {0x40, -1, 0, {}},  // no bit of 87h: off
        {0x41, -1, 0x41, {}},
        {0x40, 0xC5, 0x40, {{0x16, {{R::ax, 0x1300}, {R::dl, 0xC5}}}}},  // C5h AND 87h OR 40h AND 78h
        {0x38, 0x01, 0x38, {{0x16, {{R::ax, 0x1300}, {R::dl, 0x39}}}}},
        {0xC5, 0, 0xC5, {{0x16, {{R::ax, 0x1300}, {R::dl, 0x40}}}}},
        {0xC5, 0x81, 0xC5, {}},  // both on
        {0x40, 0, 0x40, {}},
    });
    // clang-format on
}

TEST_F(FepModeTest, Kind14SwitchesOffByKeysAndOnByItsCalls) {
    int held = 1;
    int fed = 0;
    bool reacts = true;
    hook(0x70, [&](CpuRegs& r) {
        if (r.ax == 0x4C00) r.ax = static_cast<std::uint16_t>(held);
    });
    // The input method takes the key word when DOS reads the console.
    FarAddress dos = getvect(0x21);
    // Stands in front of DOS. On function 06h it takes the word B500h if that is next in the ring.
    // The count is checked first, because an empty ring still has an old word at its head.
    install_handler_at({0x0000, 0x6000}, [&, dos](CpuRegs& r) {
        std::uint16_t word;
        if ((r.ax >> 8) == 0x06 && peekb(kKeyCount) != 0 && peekw({peekw(kKeyHead), 0}) == 0xB500) {
            pc98_bios_take_key(word);
            ++fed;
            if (reacts) held = 0;
        }
        // DOS gets the call whether or not a word was taken, and by then no longer finds the key
        // word.
        call_handler_at(dos, r);
    });
    // The old vector was fetched before this; fetched afterwards, the handler would call itself
    // without end.
    setvect(0x21, {0x0000, 0x6000});
    find(device("FP$WXP"), 14);

    EXPECT_EQ(fep_mode(0), 1);
    EXPECT_EQ(fed, 1);
    // One key word is enough. The extra reads are what let the loop see that `held` has become 0.
    expect_calls({{0x70, {{R::ax, 0x4C00}}}, {0x70, {{R::ax, 0x4C00}}}, {0x70, {{R::ax, 0x4C00}}}});

    EXPECT_EQ(fep_mode(1), 0);
    // Switching on feeds no key: after the read come the two calls 5C01h and 5201h.
    expect_calls({{0x70, {{R::ax, 0x4C00}}},
                  {0x70, {{R::ah, 0x5C}, {R::al, 1}}},
                  {0x70, {{R::ax, 0x5201}}}});
    held = 2;
    EXPECT_EQ(fep_mode(1), 2) << "on in another mode: nothing";
    expect_calls({{0x70, {{R::ax, 0x4C00}}}});

    reacts = false;
    fed = 0;
    held = 1;
    EXPECT_EQ(fep_mode(0), 1);
    // Each word is taken but the mode stays 1, so the limit alone ends the loop.
    EXPECT_EQ(fed, kMaxKeyFeeds) << "an input method that never goes off is given up on";
}

// A PC-98 input method that shows its mode at 0000:053Dh (2 on) or on the text screen, and
// toggles on the key word B500h where it takes keys: when DOS reads the console, or at the
// keyboard interrupt.
struct Pc98Ime {
    // With `never` the key word stays in the ring until a test calls take_toggles() itself.
    enum class Takes { never, on_read, on_interrupt } takes = Takes::on_read;
    bool reacts = true;
    // Counts the words taken, also while `reacts` is false.
    int fed = 0;
    std::function<void()> toggle = [] { pokeb(kCrtMode, peekb(kCrtMode) == 2 ? 0 : 2); };

    void take_toggles() {
        std::uint16_t word;
        // Stops at the first other word, so a typed key in front hides a toggle behind it.
        while (peekb(kKeyCount) != 0 && peekw({peekw(kKeyHead), 0}) == 0xB500) {
            pc98_bios_take_key(word);
            ++fed;
            if (reacts) toggle();
        }
    }
    void install() {
        if (takes == Takes::on_read) {
            FarAddress dos = getvect(0x21);
            // The handler keeps a pointer to this object, which must therefore stay where it is
            // while calls can come.
            install_handler_at({0x0000, 0x6000}, [this, dos](CpuRegs& r) {
                if ((r.ax >> 8) == 0x06) take_toggles();
                call_handler_at(dos, r);
            });
            setvect(0x21, {0x0000, 0x6000});
        } else if (takes == Takes::on_interrupt) {
            // This handler does not pass the interrupt on to the one before it.
            install_handler_at(driver_entry(0x09), [this](CpuRegs&) { take_toggles(); });
            setvect(0x09, driver_entry(0x09));
        }
    }
};

std::uint8_t ring_count() {
    // Added to Pc98Ime::fed, this gives the number of words fed, whether taken or still waiting.
    return peekb(kKeyCount);
}

TEST_F(FepModeTest, KeyFeedingKindsFeedB500h) {
    struct Row {
        int kind;
        std::function<void()> install;
        Pc98Ime::Takes takes;
        int words_left_in_ring;  // after a switch
    } rows[] = {
        {1, device("FP$PC98A"), Pc98Ime::Takes::on_read, 0},
        {8, device("FP$MTTK"), Pc98Ime::Takes::on_read, 0},
        {19, device("FP$DFJ"), Pc98Ime::Takes::on_read, 0},
        {2, device("FP$PC98B"), Pc98Ime::Takes::never, 1},
        {23, device("AJ1V01PC"), Pc98Ime::Takes::never, 1},
        {3, device("FP$PC98C"), Pc98Ime::Takes::on_interrupt, 0},
        {22, signature(0x09, 0x12, 0, "Taikei"), Pc98Ime::Takes::on_interrupt, 0},
        {25, device("FP$KAZE"), Pc98Ime::Takes::on_read, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind);
        SetUp();
        Pc98Ime ime;
        ime.takes = row.takes;
        if (row.kind == 25) {
            // Kind 25 shows its mode in the cell of row 20, column 79, upper byte.
            ime.toggle = [] {
                // Row 20, column 79 is 19 * 160 + 78 * 2 = 3196, and the upper byte is one more:
                // 3197, or 0C7Dh.
                FarAddress cell{0x0C7D, kTextMemory};
                pokeb(cell, peekb(cell) == 0xA2 ? 0x21 : 0xA2);
            };
            pokeb({0x0C7D, kTextMemory}, 0x21);
        }
        row.install();
        ime.install();
        ASSERT_EQ(fep_raw_init(), row.kind);
        EXPECT_EQ(fep_on_mode(static_cast<FepKind>(row.kind)), 1);

        EXPECT_EQ(fep_mode(0), 0) << "already off";
        EXPECT_EQ(fep_mode(-1), 0);
        EXPECT_EQ(ime.fed + ring_count(), 0) << "no key fed for the mode it has";

        EXPECT_EQ(fep_mode(1), 0);
        EXPECT_EQ(ime.fed + ring_count(), 1) << "one key word";
        EXPECT_EQ(ring_count(), row.words_left_in_ring);
        // Kinds 2 and 23 return with the word still in the ring. The mode changes only when the
        // input method takes it, so that is done here before the next read.
        if (ring_count() == 1) {
            EXPECT_EQ(peekw({kKeyRing, 0}), 0xB500);
            ime.take_toggles();  // the input method reads it later
        }
        EXPECT_EQ(fep_mode(-1), 1);
        // Counting starts again at 0; the ring is empty by now for each row.
        ime.fed = 0;
        EXPECT_EQ(fep_mode(1), 1);
        EXPECT_EQ(ime.fed + ring_count(), 0);
        EXPECT_EQ(fep_mode(0), 1);
        EXPECT_EQ(ime.fed + ring_count(), 1);
    }
}

TEST_F(FepModeTest, FeedingLoopsStopWhenTheInputMethodNeverReacts) {
    for (int kind : {1, 8, 19}) {
        SCOPED_TRACE(kind);
        SetUp();
        Pc98Ime ime;
        ime.reacts = false;
        add_device(kind == 1 ? "FP$PC98A" : kind == 8 ? "FP$MTTK" : "FP$DFJ");
        ime.install();
        ASSERT_EQ(fep_raw_init(), kind);
        EXPECT_EQ(fep_mode(1), 0);
        // The count must match exactly: the loop neither gives up early nor feeds beyond the
        // limit.
        EXPECT_EQ(ime.fed, kMaxKeyFeeds);
    }
}

TEST_F(FepModeTest, FeedingGoesOnUntilTheModeShows) {
    // An input method that needs two key words to come on.
    Pc98Ime ime;
    int seen = 0;
    // The first word does nothing and the second turns the mode on. A third would leave it on, so
    // only the count of words can show feeding too much.
    ime.toggle = [&] {
        if (++seen == 2) pokeb(kCrtMode, 2);
    };
    add_device("FP$PC98A");
    ime.install();
    ASSERT_EQ(fep_raw_init(), 1);
    fep_mode(1);
    EXPECT_EQ(ime.fed, 2);
    EXPECT_EQ(fep_mode(-1), 1);
}

TEST_F(FepModeTest, Kind25ReadsTheRow25CellIn25LineMode) {
    add_device("FP$KAZE");
    ASSERT_EQ(fep_raw_init(), 25);
    // The cell not in use holds a value that would mislead a read from the wrong row. A2h and 22h
    // are both on, 21h and A1h both off, so bit 7 makes no difference.
    struct Row {
        int lines_byte, row20, row25, mode;
    } rows[] = {
        {0, 0xA2, 0x00, 1}, {0, 0x22, 0x00, 1}, {0, 0x21, 0xFF, 0},
        {0, 0xA1, 0xFF, 0}, {1, 0x00, 0xA2, 1}, {1, 0xFF, 0x21, 0},
    };
    for (const Row& row : rows) {
        pokeb(kLinesMode, static_cast<std::uint8_t>(row.lines_byte));
        pokeb({0x0C7D, kTextMemory}, static_cast<std::uint8_t>(row.row20));
        // 0F9Dh is 24 * 160 + 78 * 2 + 1 = 3997, the same column in row 25.
        pokeb({0x0F9D, kTextMemory}, static_cast<std::uint8_t>(row.row25));
        EXPECT_EQ(fep_mode(-1), row.mode)
            << std::hex << row.lines_byte << ' ' << row.row20 << ' ' << row.row25;
    }
}

TEST_F(FepModeTest, SetkeyStoresWithInterruptsOffAndWrapsTheTail) {
    add_device("FP$PC98B");
    ASSERT_EQ(fep_raw_init(), 2);
    // Head and tail both stand at the last slot, 0520h, with the count 0. The next word goes there
    // and the tail must wrap to the start of the ring.
    pokew(kKeyHead, 0x0520);
    pokew(kKeyTail, 0x0520);
    std::vector<std::string> seen;
    // Notes the ring each time the interrupt flag changes, which shows what a keyboard interrupt
    // could see at those moments.
    watch_interrupt_flag([&](bool enabled) {
        seen.push_back(std::string(enabled ? "on" : "off") +
                       " tail=" + std::to_string(peekw(kKeyTail)) +
                       " count=" + std::to_string(peekb(kKeyCount)) +
                       " word=" + std::to_string(peekw({0x0520, 0})));
    });
    fep_mode(1);
    // When interrupts go off nothing is stored yet; when they come back on, word, tail and count
    // have all changed. 1312 is 0520h, 1282 is 0502h, the start of the ring, and 46336 is B500h.
    EXPECT_EQ(seen, (std::vector<std::string>{"off tail=1312 count=0 word=0",
                                              "on tail=1282 count=1 word=46336"}));
    EXPECT_TRUE(interrupts_enabled());
    EXPECT_EQ(peekw(kKeyTail), kKeyRing);
}

TEST_F(FepModeTest, SetkeyIntoAFullRingStoresNothing) {
    add_device("FP$PC98B");
    ASSERT_EQ(fep_raw_init(), 2);
    for (int k = 0; k < kKeyRingWords; ++k)
        pokew({static_cast<std::uint16_t>(kKeyRing + 2 * k), 0}, 0x1C0D);
    // In a full ring head and tail are equal, just as in an empty one, so the count alone tells
    // them apart.
    pokeb(kKeyCount, kKeyRingWords);
    fep_mode(1);
    EXPECT_EQ(peekb(kKeyCount), kKeyRingWords);
    EXPECT_EQ(peekw(kKeyTail), kKeyRing);
    for (int k = 0; k < kKeyRingWords; ++k)
        EXPECT_EQ(peekw({static_cast<std::uint16_t>(kKeyRing + 2 * k), 0}), 0x1C0D);
    // Interrupts must come back on even when the word is refused.
    EXPECT_TRUE(interrupts_enabled());
}

TEST_F(FepModeTest, FlushkeyDrainsTheConsoleBeforeAndAfter) {
    // Keys the user typed before the switch are read away, as the DOS console would.
    Pc98Ime ime;
    add_device("FP$KAZE");
    ime.toggle = [] { pokeb({0x0C7D, kTextMemory}, 0xA2); };
    ime.install();
    ASSERT_EQ(fep_raw_init(), 25);
    // The typed key lies in front of the toggle. Unless it is read away first, take_toggles()
    // stops at it and never reaches B500h.
    pokew({kKeyRing, 0}, 0x1E61);  // 'a'
    // Tail and count must move with the word, or the ring would still look empty.
    pokew(kKeyTail, kKeyRing + 2);
    pokeb(kKeyCount, 1);
    fep_mode(1);
    EXPECT_EQ(ring_count(), 0);
    EXPECT_EQ(ime.fed, 1);
    EXPECT_EQ(fep_mode(-1), 1);
}

}  // namespace
