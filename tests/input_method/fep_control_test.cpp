// The input-method control as the menu uses it: start-up switches off, the end of a selection
// gives the start-up mode back, the field editor's toggles, and a run with no input method.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "input_method/fep.h"
#include "input_method/fep_mode.h"
#include "input_method/fep_uncalled.h"
#include "machine/dos_device.h"
#include "support/fep_drivers.h"

namespace {

// An input method of kind 5 ("FP$VJE"): mode in AL of INT 70h AX=0, set by AH=1, AL=mode.
class FepControlTest : public FepTest {
  protected:
    void install_vje(int mode) {
        held = mode;
        add_device("FP$VJE");
        hook(0x70, [this](CpuRegs& r) {
            if (r.ax == 0) {
                r.ax = static_cast<std::uint16_t>(held);
            } else if ((r.ax >> 8) == 1) {
                held = r.ax & 0xFF;
                ++switches;
            }
        });
    }
    int held = 0;
    int switches = 0;
};

std::vector<std::uint8_t> whole_memory() {
    return {dos_memory(0, 0), dos_memory(0, 0) + 0x100000};
}

TEST_F(FepControlTest, WithNoInputMethodNothingChanges) {
    std::vector<std::uint8_t> before = whole_memory();
    EXPECT_EQ(fep_init(), 0);
    fep_force_on();
    fep_force_off();
    fep_off();
    fep_on();
    EXPECT_EQ(fep_get_mode(), 0);
    fep_term();
    EXPECT_EQ(fep_raw_init(), 0);
    fep_raw_term();
    EXPECT_EQ(whole_memory(), before);
}

TEST_F(FepControlTest, StartUpSwitchesOffAndTheEndGivesTheModeBack) {
    install_vje(2);
    EXPECT_EQ(fep_init(), 5);
    EXPECT_EQ(held, 0);
    fep_term();
    EXPECT_EQ(held, 2);
    // Every return of the selection loop gives the start-up mode back again.
    held = 0;
    fep_term();
    EXPECT_EQ(held, 2);
}

TEST_F(FepControlTest, OffThenOnReturnsToTheModeBeforeOff) {
    install_vje(0);
    fep_init();
    held = 1;  // the user switched it on in mode 1
    fep_off();
    EXPECT_EQ(held, 0);
    fep_on();
    EXPECT_EQ(held, 1);
}

TEST_F(FepControlTest, ForceOnUsesTheKindsOnMode) {
    install_vje(0);
    fep_init();
    held = 1;
    fep_off();
    fep_force_on();
    EXPECT_EQ(held, fep_on_mode(static_cast<FepKind>(5)));
    fep_force_off();
    EXPECT_EQ(held, 0);
    EXPECT_EQ(fep_get_mode(), 0);
}

TEST_F(FepControlTest, AFoundKindIsNotLookedForAgain) {
    install_vje(1);
    EXPECT_EQ(fep_raw_init(), 5);
    EXPECT_EQ(held, 1) << "raw start leaves the mode alone";
    remove_char_device("FP$VJE");
    EXPECT_EQ(fep_init(), 5);
    EXPECT_EQ(held, 0) << "but a later start switches off and keeps the modes";
    fep_term();
    EXPECT_EQ(held, 1);
    fep_raw_term();
    EXPECT_EQ(held, 1);
}

TEST_F(FepControlTest, DetectionRunsAgainWhileNothingWasFound) {
    EXPECT_EQ(fep_init(), 0);
    install_vje(2);
    EXPECT_EQ(fep_init(), 5);
    EXPECT_EQ(held, 0);
}

TEST_F(FepControlTest, ASecondStartUpStoresTheModesAgain) {
    install_vje(2);
    fep_init();
    held = 1;
    fep_init();
    fep_term();
    EXPECT_EQ(held, 1) << "the mode found by the latest start";
}

// The machine the program boots on Linux: no resident input method, nothing touched. It runs in
// a fresh process, so that the machine boots there as in a real run.
void real_run() {
    // No desktop session is visible: the machine holds nothing of the host's.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<std::uint8_t> before = whole_memory();
    std::uint16_t sp = dos_stack_pointer();
    bool same = fep_init() == 0;
    fep_force_on();
    fep_force_off();
    fep_off();
    fep_on();
    same = same && fep_get_mode() == 0;
    fep_term();
    same = same && whole_memory() == before && dos_stack_pointer() == sp && interrupts_enabled();
    std::exit(same ? 0 : 1);
}

TEST(FepRealRun, FindsNoInputMethodAndChangesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(real_run(), testing::ExitedWithCode(0), "");
}

}  // namespace
