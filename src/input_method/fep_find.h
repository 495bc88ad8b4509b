// Input-method detection: which of the 37 kinds of resident input method is present, found by
// device names, handler signatures, the FIXER record or the MS-KANJI style interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/dos_machine.h"

// The identification record the FIXER driver hands out as the console's control data.
#pragma pack(push, 1)
struct FIXIDP {
    char name[8];
    std::int16_t version;
    FarAddress v3func;
    std::int16_t v3vec;
    FarAddress v4func;
    std::int16_t v4vec;
};
#pragma pack(pop)
static_assert(sizeof(FIXIDP) == 22 && offsetof(FIXIDP, version) == 8 &&
              offsetof(FIXIDP, v3func) == 10 && offsetof(FIXIDP, v3vec) == 14 &&
              offsetof(FIXIDP, v4func) == 16 && offsetof(FIXIDP, v4vec) == 20);

// The call record and the name record of the MS-KANJI style calls, in the program's memory.
inline constexpr FarAddress Funcbuf{0x0100, kProgramSegment};
inline constexpr FarAddress Kkbuf{0x0110, kProgramSegment};

// The kind found (1 to 37), 0 when none; what it found besides is left in fep_state().
int fep_find();

// The MS-KANJI style interface's entry, called with the far address of a Funcparm; its AX.
int msknj_kkfunc(FarAddress bufp);
