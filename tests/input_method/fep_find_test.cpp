// Detection: every row of the three tables and every special step, with the kind, the call vector
// and the entry addresses found, and the order when several input methods answer.
#include "input_method/fep_find.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>

#include "input_method/fep_state.h"
#include "machine/dos_device.h"
#include "machine/dos_msknj.h"
#include "support/fep_drivers.h"

namespace {

struct DeviceRow {
    // Names are matched in full, padding characters such as "%%" included.
    const char* name;
    int kind;
    // The call vector expected after the search. 0 means the device was found but gives no
    // interrupt number, which differs from the -1 left when no step set the vector.
    int api;
};

class FepFindTest : public FepTest {};

TEST_F(FepFindTest, NothingResidentFindsNoKind) {
    EXPECT_EQ(kind_number(fep_find()), 0);
    EXPECT_EQ(fep_state().call_vector, -1);
}

// Devices looked for before every other step; one of these wins even when the loader device or a
// signature is there too.
const DeviceRow first_devices[] = {
    {"FP$PC98A", 1, 0},   {"FP$PC98B", 2, 0}, {"FP$DUMMY", 2, 0},    {"FP$PC98", 2, 0},
    {"FP$PC98C", 3, 0},   {"FP$VJE", 5, 0},   {"FP$ATOK6", 6, 0x6F}, {"FP$MTTK", 8, 0},
    {"FP$KTN", 10, 0},    {"FP$EGB2", 12, 0}, {"FP$EGB3", 13, 0},    {"FP$WXP", 14, 0},
    {"FP$WX2", 15, 0x70}, {"FP$MGR2", 16, 0}, {"FP$JJ", 17, 0},      {"FP$NEC", 18, 0},
    {"FP$DFJ", 19, 0},    {"FP$OMAC", 22, 0}, {"FP$AJIP1", 23, 0},   {"FP$JOKER", 24, 0xF1},
    {"FP$KAZE", 25, 0},   {"FP$OAK", 26, 0},
};

// Devices looked for only after the signatures. "AS$VJE" gives kind 5 like "FP$VJE", but at this
// later point in the order.
const DeviceRow later_devices[] = {
    {"AS$VJE", 5, 0},    {"ATOKF%%%", 6, 0x6F}, {"#MGR#REX", 16, 0}, {"AJ1V01PC", 23, 0},
    {"$AID#NEC", 18, 0}, {"$AIC#NEC", 18, 0},   {"$ATC#NEC", 18, 0}, {"$NIHONGO", 29, 0},
    {"(ERGOSFT", 32, 0}, {"IAEAT7%%", 36, 0},   {"$IBMAIAS", 37, 0},
};

TEST_F(FepFindTest, EachDeviceGivesItsKindAndInterrupt) {
    for (std::span<const DeviceRow> table :
         {std::span<const DeviceRow>(first_devices), std::span<const DeviceRow>(later_devices)}) {
        for (const DeviceRow& row : table) {
            SCOPED_TRACE(row.name);
            // Called by hand because the framework runs SetUp once per test, not once per row.
            // Without it the device of the row before would still be there and could answer first.
            SetUp();
            add_device(row.name);
            EXPECT_EQ(kind_number(fep_find()), row.kind);
            EXPECT_EQ(fep_state().call_vector, row.api);
        }
    }
}

TEST_F(FepFindTest, ABlockDeviceOrAMissingOneIsPassedOver) {
    // The name is right and only the attribute word is wrong, so this shows that the character
    // device bit is checked as well as the name.
    add_device("FP$VJE", 0x0000);  // no character device bit
    EXPECT_EQ(kind_number(fep_find()), 0);
    SetUp();
    add_device("FP$PC98X");  // not a name of the tables; "FP$PC98" is not a prefix match
    EXPECT_EQ(kind_number(fep_find()), 0);
}

struct SignatureRow {
    int vec;
    // Where the signature lies: counted from the start of the handler's segment when relative is
    // 0, from the handler's entry when it is 1. With the entry at 0100h, offset 03h means 0003h or
    // 0103h.
    unsigned offset;
    unsigned relative;
    const char* bytes;  // placed; the table's string, sometimes with more after it
    int kind;
};

// Several rows share a place and differ only in their text, such as "MTTK86" and "MTTK85" at 70h,
// or in how the place is counted, such as the two "ATOK5020" rows at 6Fh. Both of those give kind
// 6.
const SignatureRow signatures[] = {
    {0x70, 0x12, 0, "MTTK86", 8},    {0x70, 0x12, 0, "MTTK85", 9},
    {0x70, 0x28, 0, "ERGOA", 12},    {0x70, 0x28, 0, "ERGOB", 13},
    {0x70, 0x22, 0, "WX      ", 14}, {0x70, 0x22, 0, "WX2     ", 15},
    {0x6F, 0x02, 0, "DFJ", 19},      {0x70, 0x0A, 0, "JJ1_V", 17},
    {0x6F, 0x03, 1, "ATOK5020", 6},  {0x6F, 0x1D, 0, "ATOK5020", 6},
    {0x4B, 0x0B, 0, "KTN", 10},      {0x6F, 0x03, 1, "ATOKI", 20},
    {0x09, 0x12, 0, "Taikei", 22},   {0xF1, 0x12, 0, "JOKER3", 24},
    {0xED, 0x12, 0, "OAK000", 26},   {0x16, 0x02, 1, "K,YUGEV", 28},
    {0x6C, 0x22, 0, "WX      ", 30}, {0x6F, 0x12, 0, "MTTK", 31},
    {0x65, 0x0D, 1, "ATOK6020", 33}, {0x60, 0x0A, 0, "ATOK6I%%", 34},
    {0x60, 0x45, 1, "7TO6", 34},
};

TEST_F(FepFindTest, EachSignatureInItsPlaceGivesItsKindAndInterrupt) {
    for (const SignatureRow& row : signatures) {
        SCOPED_TRACE(testing::Message() << row.bytes << " at " << std::hex << row.vec);
        SetUp();
        place_signature(row.vec, row.offset, row.relative, row.bytes);
        EXPECT_EQ(kind_number(fep_find()), row.kind);
        EXPECT_EQ(fep_state().call_vector, row.vec);
    }
}

TEST_F(FepFindTest, ASignatureOutOfItsPlaceIsNotSeen) {
    // Uses the same rows as the test before with the base swapped. "MTTK86" moves from 0012h to
    // 0112h, and "ATOK5020" from 0103h to 0003h; the search must look at the one place only.
    for (const SignatureRow& row : signatures) {
        SCOPED_TRACE(testing::Message() << row.bytes << " at " << std::hex << row.vec);
        SetUp();
        // The other way of counting the place: from the entry instead of the segment's start,
        // or the reverse (the entry lies at 0100h).
        place_signature(row.vec, row.offset, row.relative ? 0 : 1, row.bytes);
        EXPECT_EQ(kind_number(fep_find()), 0);
        EXPECT_EQ(fep_state().call_vector, -1);
    }
}

TEST_F(FepFindTest, AShortenedSignatureIsNotSeen) {
    // "MTT" lacks the K and "JOKER" lacks the 3 of the texts that are found, so a match needs the
    // table's whole string. The two lie behind different vectors, so one search covers both.
    place_signature(0x70, 0x12, 0, "MTT");
    place_signature(0xF1, 0x12, 0, "JOKER");
    EXPECT_EQ(kind_number(fep_find()), 0);
}

TEST_F(FepFindTest, AVectorAtTheEndOfItsSegmentWrapsInsideIt) {
    // The place is counted in 16 bits: entry FFF0h plus 45h lies at offset 0035h.
    setvect(0x60, {0xFFF0, 0x3000});
    // Written directly to the wrapped place, 3000:0035, which is linear address 30035h. A sum
    // carried past 16 bits would read 40035h instead and find nothing.
    dos_write_bytes({0x0035, 0x3000}, "7TO6", 4);
    EXPECT_EQ(kind_number(fep_find()), 34);
}

TEST_F(FepFindTest, TheMsKanjiInterfaceIsFoundThroughItsDevice) {
    struct Row {
        const char* device;
        int kind;
    } rows[] = {{"MS$KANJI", 4}, {"$KANJI", 21}};
    for (const Row& row : rows) {
        // The handler may leave the four bytes of its far argument on the stack (RETF) or remove
        // them itself (RETF 4). The search has to cope with both.
        for (bool pops : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.device << (pops ? " RETF 4" : " RETF"));
            SetUp();
            MsKanji ime(row.device);
            ime.pops_argument = pops;
            ime.install();
            // Taken after install(), so that the comparison below covers the search alone. A
            // search that assumed one kind of return would end four bytes off with the other.
            std::uint16_t sp = dos_stack_pointer();
            EXPECT_EQ(kind_number(fep_find()), row.kind);
            // This interface is called through a far address, kept in msknj_entry, and not through
            // an interrupt, so the vector keeps its -1.
            EXPECT_EQ(fep_state().call_vector, -1);
            EXPECT_EQ(fep_state().msknj_entry, ime.entry);
            EXPECT_EQ(dos_stack_pointer(), sp) << "the stack is set back either way";
            // The call record: function 1 and the far address of the name record.
            std::uint8_t sent[16];
            dos_read_bytes(kMsknjCallRecord, sent, sizeof sent);
            // The low byte comes first in each word, and the offset comes before the segment. The
            // eight bytes not listed are zero, and the comparison covers them too.
            const std::uint8_t expected[16] = {
                1,
                0,
                0,
                0,
                static_cast<std::uint8_t>(kMsknjNameRecord.offset & 0xFF),
                static_cast<std::uint8_t>(kMsknjNameRecord.offset >> 8),
                static_cast<std::uint8_t>(kMsknjNameRecord.segment & 0xFF),
                static_cast<std::uint8_t>(kMsknjNameRecord.segment >> 8)};
            EXPECT_EQ(std::memcmp(sent, expected, sizeof sent), 0);
        }
    }
}

TEST_F(FepFindTest, AnMsKanjiInterfaceThatDoesNotAnswerIsPassedOver) {
    // Each row departs in one field from an interface with 4 entry bytes, result 0, level 1 and
    // both device bits, so a failure points at the check that is missing.
    struct Row {
        const char* why;
        // How many bytes the device hands over as control data. A far address takes four, so three
        // cannot give a whole entry.
        std::size_t entry_bytes;
        // Read as a signed 16-bit number: 0xFFFF is -1, a refusal.
        std::uint16_t result;
        std::int16_t level;
        std::uint16_t info;
    } rows[] = {
        {"three bytes of control data", 3, 0, 1, kDeviceIsCharacter | kDeviceTakesControlData},
        {"no control data", 4, 0, 1, kDeviceIsCharacter},
        {"a negative result", 4, 0xFFFF, 1, kDeviceIsCharacter | kDeviceTakesControlData},
        {"level 0", 4, 0, 0, kDeviceIsCharacter | kDeviceTakesControlData},
        {"not a character device", 4, 0, 1, kDeviceTakesControlData},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        MsKanji ime("MS$KANJI");
        ime.entry_bytes = row.entry_bytes;
        ime.result = row.result;
        ime.level = row.level;
        ime.info = row.info;
        ime.install();
        EXPECT_EQ(kind_number(fep_find()), 0);
    }
}

TEST_F(FepFindTest, AtoksOwnMsKanjiLayerLeavesTheKindToTheAtokTests) {
    MsKanji ime("MS$KANJI");
    // The name the interface reports is what tells ATOK's layer apart. The device is the same
    // "MS$KANJI" that otherwise gives kind 4.
    ime.name = "MSKNATOK";
    ime.install();
    place_signature(0x6F, 0x03, 1, "ATOK5020");
    EXPECT_EQ(kind_number(fep_find()), 6);
    EXPECT_EQ(fep_state().call_vector, 0x6F);
    // Shows that the interface was really asked, once, and then passed over. Kind 6 alone would
    // also come out if the search had never reached it.
    EXPECT_EQ(*ime.calls, 1);
}

TEST_F(FepFindTest, UnderTheLoaderDevice) {
    struct Row {
        const char* why;
        std::function<void()> install;
        int kind;
    } rows[] = {
        {"AS$VJE", [] { add_device("AS$VJE"); }, 5},
        {"MTTK at 70h", [] { place_signature(0x70, 0x12, 0, "MTTK86"); }, 8},
        {"$AID#NEC", [] { add_device("$AID#NEC"); }, 18},
        {"nothing more: the search goes on",
         [] {
             // The loader's step finds nothing here, so the search runs on to the console driver
             // test, where C0h and C3h together give kind 27.
             in_console_driver(0xC0);
             in_console_driver(0xC3);
         },
         27},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        add_device("FPLD$10");
        row.install();
        EXPECT_EQ(kind_number(fep_find()), row.kind);
        // Found outside the loader's step, the same device "AS$VJE" sets the vector to 0 and
        // "MTTK86" sets it to 70h. The -1 therefore shows which step answered.
        EXPECT_EQ(fep_state().call_vector, -1) << "the loader's step leaves the call vector alone";
    }
}

TEST_F(FepFindTest, Atok7IsFoundBehindItsSignature) {
    place_signature(0x6F, 0x30, 1, "ATOK7");
    EXPECT_EQ(kind_number(fep_find()), 7);
    // The address to call lies 20h after the handler's entry, not at the entry itself. With the
    // entry at 0100h the signature is at 0130h and the call address at 0120h.
    EXPECT_EQ(fep_state().atok7_entry, driver_entry(0x6F) + 0x20);
    EXPECT_EQ(fep_state().call_vector, -1);

    SetUp();
    place_signature(0x60, 0x30, 1, "ATOK7");
    EXPECT_EQ(kind_number(fep_find()), 0) << "at 60h only with its device";
    // No SetUp before this line: the signature placed at 60h must still be there, since kind 35
    // needs the signature and the device together.
    add_device("ATOK7I%%");
    EXPECT_EQ(kind_number(fep_find()), 35);
    EXPECT_EQ(fep_state().atok7_entry, driver_entry(0x60) + 0x20);
}

TEST_F(FepFindTest, TheFixerRecordOnStandardInput) {
    // The offset comes first, then the segment: 5500:0040.
    const FarAddress func{0x0040, 0x5500};
    struct Row {
        // The rows turn on three things: an interrupt in the record is used before its entry, and
        // fixer_entry then stays empty; an entry is used where there is no interrupt; with neither
        // to use, the version decides. 3FFh, the last below 400h, gives kind 2, while 400h gives
        // no kind and lets the search go on.
        const char* why;
        std::vector<std::uint8_t> record;
        const char* other_device;
        int kind;
        int api;
        FarAddress entry;
    } rows[] = {
        {"its interrupt", fixer_record(0x0400, func, 0x60), nullptr, 11, 0x60, {}},
        {"its entry", fixer_record(0x0400, func, -1), nullptr, 11, -1, func},
        {"16 bytes are enough", fixer_record(0x0400, func, -1, 16), nullptr, 11, -1, func},
        {"15 are not", fixer_record(0x0300, func, 0x60, 15), nullptr, 0, -1, {}},
        {"entry under $BNK#DRV, version 3FFh",
         fixer_record(0x03FF, func, -1),
         "$BNK#DRV",
         2,
         -1,
         {}},
        {"no entry, version 3FFh", fixer_record(0x03FF, {}, -1), nullptr, 2, -1, {}},
        {"no entry, version 400h", fixer_record(0x0400, {}, -1), nullptr, 0, -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        set_standard_input(kDeviceIsCharacter | kDeviceIsStandardInput | kDeviceTakesControlData,
                           row.record);
        // With "$BNK#DRV" present the entry in the record is not taken, though the same entry
        // without that device gives kind 11. The version then decides, and 3FFh gives 2.
        if (row.other_device) add_device(row.other_device);
        EXPECT_EQ(kind_number(fep_find()), row.kind);
        EXPECT_EQ(fep_state().call_vector, row.api);
        EXPECT_EQ(fep_state().fixer_entry, row.entry);
    }
}

TEST_F(FepFindTest, TheFixerRecordUnderTheLoaderGivesKind2) {
    add_device("FPLD$10");
    // The record has an entry but no interrupt. Under the loader device the result is kind 2 for
    // version 300h, the same as under "$BNK#DRV". The standard input bit is left out, so the
    // search does not depend on it.
    set_standard_input(kDeviceIsCharacter | kDeviceTakesControlData,
                       fixer_record(0x0300, {0x0040, 0x5500}, -1));
    EXPECT_EQ(kind_number(fep_find()), 2);
}

TEST_F(FepFindTest, FixerVersion400hGoesOnToTheConsoleDriverTests) {
    // With neither entry nor interrupt, version 400h ends nothing, and the three console vectors
    // give kind 10. A version below 400h would have stopped here with kind 2.
    set_standard_input(kDeviceIsCharacter | kDeviceTakesControlData, fixer_record(0x0400, {}, -1));
    for (int v : {0x48, 0x49, 0x4A}) in_console_driver(v);
    EXPECT_EQ(kind_number(fep_find()), 10);
    EXPECT_EQ(fep_state().call_vector, -1);
}

TEST_F(FepFindTest, ARedirectedStandardInputSkipsTheFixerTest) {
    // The record itself would do, as it names interrupt 60h. Only the character device bit is
    // missing, as when input comes from a file.
    set_standard_input(0x0000 | kDeviceTakesControlData, fixer_record(0x0300, {}, 0x60));
    EXPECT_EQ(kind_number(fep_find()), 0);
    SetUp();
    std::vector<std::uint8_t> record = fixer_record(0x0300, {}, 0x60);
    // Overwrites the eight-byte name at the start of the record and leaves the rest, so the name
    // alone makes the search pass it over.
    std::memcpy(record.data(), "FIXUP   ", 8);
    set_standard_input(kDeviceIsCharacter | kDeviceTakesControlData, record);
    EXPECT_EQ(kind_number(fep_find()), 0) << "another record's name";
}

TEST_F(FepFindTest, ConsoleDriverHandlersNeedEveryVector) {
    struct Row {
        std::vector<int> vectors;
        int kind;
    } rows[] = {
        {{0x48, 0x49, 0x4A}, 10}, {{0x48, 0x49}, 0}, {{0x49, 0x4A}, 0},
        {{0xC0, 0xC3}, 27},       {{0xC0}, 0},       {{0x48, 0x49, 0x4A, 0xC0, 0xC3}, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.vectors));
        SetUp();
        for (int v : row.vectors) in_console_driver(v);
        EXPECT_EQ(kind_number(fep_find()), row.kind);
        EXPECT_EQ(fep_state().call_vector, -1);
    }
}

// When several input methods answer, the earlier test decides.
TEST_F(FepFindTest, TheOrderOfTheTests) {
    // Together the rows fix the sequence: first devices, loader step, MS-KANJI, signatures, later
    // devices, ATOK7, FIXER, console drivers. Most rows set up two methods from neighbouring
    // steps, so moving a step changes the kind, the vector or both.
    struct Row {
        const char* why;
        std::function<void()> install;
        int kind;
        int api;
    } rows[] = {
        {"first devices before the loader step",
         [] {
             add_device("FP$VJE");
             add_device("FPLD$10");
             place_signature(0x70, 0x12, 0, "MTTK");
         },
         5, 0},
        {"FP$ATOK6 before any signature",
         [] {
             add_device("FP$ATOK6");
             place_signature(0x70, 0x12, 0, "MTTK86");
         },
         6, 0x6F},
        {"table order among first devices",
         [] {
             // Installed before "FP$PC98C" but lower in the table: the table's order decides, not
             // the order in which the devices were added.
             add_device("FP$OAK");
             add_device("FP$PC98C");
         },
         3, 0},
        {"the loader step before MS-KANJI",
         [] {
             add_device("FPLD$10");
             // Alone, this device gives the vector 0. The -1 expected here shows that the loader's
             // step found it, ahead of the later device table.
             add_device("AS$VJE");
             MsKanji("MS$KANJI").install();
         },
         5, -1},
        {"MS$KANJI before $KANJI",
         [] {
             MsKanji("$KANJI").install();
             // Given an address of its own, so that the two interfaces can be resident together.
             MsKanji("MS$KANJI", {0x0300, 0x4800}).install();
         },
         4, -1},
        {"MS-KANJI before signatures",
         [] {
             MsKanji("$KANJI").install();
             place_signature(0x70, 0x22, 0, "WX      ");
         },
         21, -1},
        {"MTTK86 before MTTK", [] { place_signature(0x70, 0x12, 0, "MTTK86"); }, 8, 0x70},
        {"signature order: DFJ before JJ1_V",
         [] {
             place_signature(0x70, 0x0A, 0, "JJ1_V");
             place_signature(0x6F, 0x02, 0, "DFJ");
         },
         19, 0x6F},
        {"signatures before later devices",
         [] {
             add_device("(ERGOSFT");
             // Without the A of "ERGOA" the text gives kind 13, so the search for that kind needs
             // no more than "ERGO".
             place_signature(0x70, 0x28, 0, "ERGO");
         },
         13, 0x70},
        {"later devices before ATOK7",
         [] {
             add_device("$NIHONGO");
             place_signature(0x6F, 0x30, 1, "ATOK7");
         },
         29, 0},
        {"ATOK7 before FIXER",
         [] {
             // Both methods would answer: the signature gives kind 7 and leaves the vector at -1,
             // while the record would give kind 11 and vector 60h.
             place_signature(0x6F, 0x30, 1, "ATOK7");
             set_standard_input(kDeviceIsCharacter | kDeviceTakesControlData,
                                fixer_record(0x300, {}, 0x60));
         },
         7, -1},
        {"FIXER before console drivers",
         [] {
             for (int v : {0x48, 0x49, 0x4A}) in_console_driver(v);
             set_standard_input(kDeviceIsCharacter | kDeviceTakesControlData,
                                fixer_record(0x300, {}, 0x61));
         },
         11, 0x61},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        row.install();
        EXPECT_EQ(kind_number(fep_find()), row.kind);
        // Checked beside the kind because two steps can give the same kind: "AS$VJE" is kind 5
        // with -1 from the loader's step and with 0 from the device table.
        EXPECT_EQ(fep_state().call_vector, row.api);
    }
}

}  // namespace
