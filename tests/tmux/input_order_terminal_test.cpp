// Input that comes in a burst, on a real terminal: every key and button acts in its order on
// the step that is on the screen when it comes, and nothing is held back for a later step.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// One wheel-down step as an SGR mouse report: button code 65 at column 10, row 10. A wheel notch
// has no release report, so one string is one whole notch.
std::string wheel_down_report() {
    return "\x1b[<65;10;10M";
}

// The parameter is the terminal type each session runs under.
class InputOrderOnTerminal : public testing::TestWithParam<std::string> {
  protected:
    std::unique_ptr<TmuxSession> start(const std::string& menu) {
        return start_on_menu(menu, TmuxOptions::with_term(GetParam()));
    }
};

// The first line is the set of values for the marker \D, not an item, so <go> is item 1. Its
// command holds the marker, so choosing it opens the dialog.
const std::string kSubstitution = "\\D /tmp /var/log /etc\n<go> cd \\D\n";

TEST_P(InputOrderOnTerminal, KeysSentAtOnceActInTheSubstitutionDialog) {
    auto zel = start(kSubstitution);
    ASSERT_TRUE(zel->wait_for("<go>"));
    zel->send_keys({"Enter"});
    ASSERT_TRUE(zel->wait_for("/var/log"));
    // The cursor starts on /tmp, so two steps down reach /etc. A dropped key would put another
    // directory in the output.
    zel->send_keys({"Down", "Down", "Enter"});
    // The Enter chose: nothing else is needed, nothing waits for a further key.
    ASSERT_TRUE(zel->wait_exit());
    // After the slash stands the number of the chosen item, the same as the exit status; the label
    // in angle brackets is left out.
    EXPECT_EQ(zel->standard_output(), "0/1  cd /etc  \n");
    EXPECT_EQ(zel->status(), 1);
}

TEST_P(InputOrderOnTerminal, EscAfterKeysAtOnceLeavesTheDialogWithNothingChosen) {
    // Two items stand before <go>, so the first burst needs both of its Downs in the menu before
    // Enter opens the dialog.
    auto zel = start("<one> echo one\n<two> echo two\n" + kSubstitution);
    ASSERT_TRUE(zel->wait_for("<go>"));
    zel->send_keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(zel->wait_for("/var/log"));
    zel->send_keys({"Down", "Down", "Escape"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->standard_output(), "");
    // 130 is 128 + SIGINT, the status for leaving without a choice.
    EXPECT_EQ(zel->status(), 130);
}

TEST_P(InputOrderOnTerminal, AClickAfterKeysAnswersTheStoreQuestionAndChoosesNothing) {
    for (bool at_once : {false, true}) {
        auto zel = start("<Alpha> cmd-a\n<Beta> cmd-b\n");
        ASSERT_TRUE(zel->wait_for("<Beta>"));
        // Down moves to <Beta>, F2 opens its field editor, x goes in before the label, and Enter
        // ends the editing and brings up the store question.
        zel->send_keys({"Down", "F2", "x", "Enter"});
        if (at_once) {
            // Press and release follow the keys without waiting for the question. The press must
            // answer it, and the release must not choose in the menu that returns.
            zel->send_bytes("\x1b[<0;10;10M\x1b[<0;10;10m");
        } else {
            ASSERT_TRUE(zel->wait_for(utf8(u8"編集結果を登録します。")));
            zel->mouse_click(0);
        }
        ASSERT_TRUE(zel->wait_for("x<Beta>"));
        zel->send_keys({"Escape"});
        ASSERT_TRUE(zel->wait_exit());
        EXPECT_EQ(zel->standard_output(), "") << (at_once ? "at once" : "paced");
        EXPECT_EQ(zel->status(), 130) << (at_once ? "at once" : "paced");
        // The stored x shows that the click was taken as a yes.
        EXPECT_EQ(read_file(zel->path("menu.dat")), "<Alpha> cmd-a\nx<Beta> cmd-b\n");
    }
}

TEST_P(InputOrderOnTerminal, EveryWheelNotchIsOneStepPacedOrAtOnce) {
    std::string menu;
    for (int k = 1; k <= 9; ++k) menu += "i" + std::to_string(k) + " run\n";
    for (bool at_once : {false, true}) {
        auto zel = start(menu);
        ASSERT_TRUE(zel->wait_for("i9"));
        if (at_once) {
            std::string notches;
            for (int k = 0; k < 6; ++k) notches += wheel_down_report();
            zel->send_bytes(notches);
        } else {
            for (int k = 0; k < 6; ++k) zel->send_mouse_report(wheel_down_report());
        }
        zel->send_keys({"Enter"});
        ASSERT_TRUE(zel->wait_exit());
        // Six notches from item 1 reach item 7, short of the ninth; one lost would give 6, one
        // counted twice 8.
        EXPECT_EQ(zel->status(), 7) << (at_once ? "at once" : "paced");
    }
}

TEST_P(InputOrderOnTerminal, DigitsTypedInOneBurstChooseTheirNumber) {
    std::string menu;
    // With twelve items 1, 2 and 12 are all valid numbers, so digits taken singly would show as a
    // wrong status.
    for (int k = 1; k <= 12; ++k) menu += "i" + std::to_string(k) + " run\n";
    auto zel = start(menu);
    ASSERT_TRUE(zel->wait_for("i12"));
    zel->send_keys({"1", "2", "Enter", "Enter"});
    ASSERT_TRUE(zel->wait_exit());
    EXPECT_EQ(zel->status(), 12);
    EXPECT_EQ(zel->standard_output(), "0/12 i12 run  \n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, InputOrderOnTerminal, testing::ValuesIn(kTerminalTypes),
                         terminal_name);

}  // namespace
