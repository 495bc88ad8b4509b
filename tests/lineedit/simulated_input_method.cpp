/*
 * Simulates a resident input method behind interrupt 70h: its handler keeps the mode and logs each
 * change in one static record, which is reset on every start and returned to the test.
 */
#include "simulated_input_method.h"

#include <gtest/gtest.h>

#include "input_method/fep.h"
#include "input_method/fep_state.h"
#include "machine/dos_device.h"
#include "machine/dos_machine.h"

SimulatedInputMethod& start_simulated_input_method() {
    static SimulatedInputMethod method;
    method = SimulatedInputMethod{};
    set_standard_input(0);
    fep_state_reset();
    install_char_device("FP$VJE", kDeviceIsCharacter);
    FarAddress entry{0x0100, 0x2E00};
    install_handler_at(entry, [](CpuRegs& r) {
        if (r.ax == 0) {
            r.ax = static_cast<std::uint16_t>(method.mode);
        } else if (r.ax >> 8 == 1) {
            method.mode = r.ax & 0xFF;
            method.modes_set.push_back(method.mode);
        }
    });
    setvect(0x70, entry);
    EXPECT_EQ(fep_init(), 5);
    // Drops what fep_init set itself, so a test sees later changes only.
    method.modes_set.clear();
    return method;
}
