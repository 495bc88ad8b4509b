// Input-method detection: which of the 37 kinds of resident input method is present, found by
// device names, handler signatures, the FIXER record or the MS-KANJI style interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input_method/fep_kind.h"
#include "machine/dos_machine.h"

// The identification record the FIXER driver hands out as the console's control data.
#pragma pack(push, 1)
struct FIXIDP {
    char name[8];  // "FIXER   "
    std::int16_t version;
    FarAddress v3_entry;     // v3func: the version 3 calls' far entry
    std::int16_t v3_vector;  // v3vec: their interrupt, -1 when called at the entry
    FarAddress v4_entry;     // v4func
    std::int16_t v4_vector;  // v4vec
};
#pragma pack(pop)
static_assert(sizeof(FIXIDP) == 22 && offsetof(FIXIDP, version) == 8 &&
              offsetof(FIXIDP, v3_entry) == 10 && offsetof(FIXIDP, v3_vector) == 14 &&
              offsetof(FIXIDP, v4_entry) == 16 && offsetof(FIXIDP, v4_vector) == 20);

// The call record and the name record of the MS-KANJI style calls, in the program's memory.
inline constexpr FarAddress kMsknjCallRecord{0x0100, kProgramSegment};  // Funcbuf
inline constexpr FarAddress kMsknjNameRecord{0x0110, kProgramSegment};  // Kkbuf

// The kind found; what it found besides is left in fep_state().
FepKind fep_find();

// The MS-KANJI style interface's entry, called with the far address of a Funcparm; its AX.
int msknj_kkfunc(FarAddress bufp);
