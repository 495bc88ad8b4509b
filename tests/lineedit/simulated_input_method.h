// A resident input method for the editor's tests: the kind found by the device "FP$VJE", whose
// interrupt 70h reads the mode with AX = 0 (into AL) and sets it with AH = 1, AL = the mode.
#pragma once

#include <vector>

struct SimulatedInputMethod {
    int mode = 2;                // on (its on-mode) when the menu starts
    std::vector<int> modes_set;  // every mode it was switched to after start-up
};

// Makes that input method resident on the machine as it is (a test resets the machine first,
// then installs the mouse) and starts it as the menu does, switched off. The record lives
// until the next call.
SimulatedInputMethod& start_simulated_input_method();
