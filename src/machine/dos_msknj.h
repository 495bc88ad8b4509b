// The records of the MS-KANJI style input-method interface, byte for byte as its drivers take
// them: 16-bit little-endian integers, far pointers as offset then segment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/dos_machine.h"

#pragma pack(push, 1)
struct Funcparm {
    std::uint16_t wFunc;
    std::uint16_t wMode;
    FarAddress lpKkname;
    FarAddress lpDataparm;
    std::uint8_t Reserved[4];
};

struct Kkname {
    std::int16_t wLevel;
    char rgchName[8];
    char rgchVersion[4];
    char rgchRevision[4];
    std::uint8_t Reserved[14];
};

// Declared with the interface; the system never passes one (lpDataparm stays zero).
struct Dataparm {
    std::uint16_t wType, wScan, wAscii, wShift, wExShift, cchResult;
    FarAddress lpchResult;
    std::uint16_t cchMode;
    FarAddress lpchMode, lpattrMode;
    std::uint16_t cchSystem;
    FarAddress lpchSystem, lpattrSystem;
    std::uint16_t ccBuf;
    FarAddress lpchBuf, lpattrBuf;
    std::uint16_t cchBufCursor;
    std::uint8_t Reserved[34];
};
#pragma pack(pop)

static_assert(sizeof(Funcparm) == 16 && offsetof(Funcparm, lpKkname) == 4 &&
              offsetof(Funcparm, lpDataparm) == 8);
static_assert(sizeof(Kkname) == 32 && offsetof(Kkname, rgchName) == 2 &&
              offsetof(Kkname, rgchVersion) == 10 && offsetof(Kkname, rgchRevision) == 14);
static_assert(sizeof(Dataparm) == 82);

// Function numbers and the bits of wMode.
inline constexpr std::uint16_t kMsknjGetName = 1;
inline constexpr std::uint16_t kMsknjMode = 5;
inline constexpr std::uint16_t kMsknjSet = 0x8000;
inline constexpr std::uint16_t kMsknjOff = 0x0001;
inline constexpr std::uint16_t kMsknjOn = 0x0002;
inline constexpr std::uint16_t kMsknjMode1 = 0x0004;
inline constexpr std::uint16_t kMsknjMode2 = 0x0008;
