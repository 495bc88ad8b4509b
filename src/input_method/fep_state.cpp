#include "input_method/fep_state.h"

FepState& fep_state() {
    static FepState state;
    return state;
}

void fep_state_reset() {
    fep_state() = FepState{};
}
