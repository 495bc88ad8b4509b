// What the input-method control knows between calls: the kind found, what detection found
// besides, the modes it keeps and the register sets of its calls. One instance per run; the
// run, and every test, puts it back as at load with fep_state_reset.
#pragma once

#include "input_method/fep_kind.h"
#include "machine/dos_machine.h"

struct FepState {
    FepKind kind = FepKind::none;  // fep: the kind found
    int start_mode = 0;    // oldmode: what the input method had at start; fep_term restores it
    int resume_mode = 0;   // keepmode: what fep_on switches back to
    int call_vector = -1;  // api_vec: interrupt the input method is called through, -1 when none
    FarAddress fixer_entry{};  // fixer_entry: the FIXER driver's far entry
    FarAddress atok7_entry{};  // atok7_entry: the entry behind the ATOK7 signature
    FarAddress msknj_entry{};  // KKfunc: the MS-KANJI style interface's entry
    // Every call sets only the registers it names; the others carry what earlier calls left.
    REGS call_registers{};  // regs
    SREGS call_segments{};  // sregs
};

FepState& fep_state();
// Forgets the input method, what detection found and the modes, as at load: for a machine that
// was started afresh.
void fep_state_reset();
