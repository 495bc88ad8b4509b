// The kinds of resident input method the control tells apart, each named by what detection
// finds it by: a device name, a handler signature, a record or an interface.
#pragma once

#include <cstdint>

enum class FepKind : std::uint8_t {
    none = 0,         // nothing found: every request changes nothing
    pc98a = 1,        // "FP$PC98A"
    pc98b = 2,        // "FP$PC98B", "FP$DUMMY", "FP$PC98", a FIXER record before version 4
    pc98c = 3,        // "FP$PC98C"
    ms_kanji = 4,     // the MS-KANJI style interface at "MS$KANJI"
    vje = 5,          // "FP$VJE", "AS$VJE"
    atok6 = 6,        // "FP$ATOK6", "ATOK5020", "ATOKF%%%"
    atok7 = 7,        // the "ATOK7" signature at 6Fh
    mttk86 = 8,       // "FP$MTTK", "MTTK86", "MTTK" at 70h under "FPLD$10"
    mttk = 9,         // "MTTK" at 70h
    ktn = 10,         // "FP$KTN", "KTN", handlers at 48h-4Ah in the console driver
    fixer = 11,       // the FIXER record
    egb2 = 12,        // "FP$EGB2", "ERGOA"
    egb3 = 13,        // "FP$EGB3", "ERGO"
    wxp = 14,         // "FP$WXP", "WX      " at 70h
    wx2 = 15,         // "FP$WX2", "WX2     "
    mgr2 = 16,        // "FP$MGR2", "#MGR#REX"
    jj = 17,          // "FP$JJ", "JJ1_V"
    nec = 18,         // "FP$NEC", "$AID#NEC", "$AIC#NEC", "$ATC#NEC"
    dfj = 19,         // "FP$DFJ", "DFJ"
    atoki = 20,       // "ATOKI"
    kanji = 21,       // the MS-KANJI style interface at "$KANJI"
    omac = 22,        // "FP$OMAC", "Taikei"
    ajip1 = 23,       // "FP$AJIP1", "AJ1V01PC"
    joker = 24,       // "FP$JOKER", "JOKER3"
    kaze = 25,        // "FP$KAZE"
    oak = 26,         // "FP$OAK", "OAK000"
    console_c0 = 27,  // handlers at C0h and C3h in the console driver
    yugev = 28,       // "K,YUGEV"
    nihongo = 29,     // "$NIHONGO"
    wx_at_6c = 30,    // "WX      " at 6Ch
    mttk_at_6f = 31,  // "MTTK" at 6Fh
    ergosft = 32,     // "(ERGOSFT"
    atok6020 = 33,    // "ATOK6020"
    atok6i = 34,      // "ATOK6I%%", "7TO6"
    atok7i = 35,      // the "ATOK7" signature at 60h with "ATOK7I%%"
    iaeat7 = 36,      // "IAEAT7%%"
    ibm_aias = 37,    // "$IBMAIAS"
};

// Kinds 0 to 37: the size of a table indexed by the kind.
inline constexpr int kFepKinds = 38;

// The kind as the control's callers know it: an int, 0 for none.
constexpr int kind_number(FepKind kind) {
    return static_cast<int>(kind);
}
