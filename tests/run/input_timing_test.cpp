// Every key and button acts in its order on the step that is on the screen when it comes,
// however closely the input comes: one script, delivered with every timing, leaves the same
// output, status, data file and screen as when each step comes alone.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "support/test_support.h"
#include "support/timed_run.h"

namespace {

const std::string kDownKey("\0P", 2);
const std::string kF2("\0<", 2);
const std::string kInsert("\0R", 2);
const std::string kDelete("\0S", 2);
const std::string kF5("\0?", 2);

struct Case {
    const char* name;
    std::string menu;
    InputScript script;
    int status;        // what the run must end with
    std::string out;   // its output line
    std::string file;  // the data file afterwards, empty when unchanged
};

const std::string kSubstitution =
    "\\D /tmp /var/log /etc\n<go> cd \\D\n<two> echo two\n"
    "<three> cd \\D\n";
const std::string kItems = "<Alpha> cmd-a\n<Beta> cmd-b\n<Gamma> cmd-c\n";

std::string numbered_items(int count) {
    std::string lines;
    for (int k = 1; k <= count; ++k)
        lines += "i" + std::to_string(k) + " run " + std::to_string(k) + "\n";
    return lines;
}

void wheel_down(HeadlessConsole& c, int notches) {
    for (int k = 0; k < notches; ++k) c.mouse({MouseReport::Kind::wheel_down, 40, 12, 0});
}

const Case kCases[] = {
    {"keys in the substitution dialog act at once", kSubstitution,
     [](HeadlessConsole& c) { c.keys("\r").keys(kDownKey + kDownKey + "\r").keys("\x1b"); }, 1,
     "0/1  cd /etc  \n", ""},
    {"keys that reach the dialog, then Esc, choose nothing", kSubstitution,
     [](HeadlessConsole& c) { c.keys(kDownKey + kDownKey + "\r").keys("\x1b"); }, 130, "", ""},
    {"a click after keys answers the store question and nothing more", kItems,
     [](HeadlessConsole& c) {
         c.keys(kDownKey).keys(kF2).keys("x").keys("\r").move_to(40, 12).click(1).keys("\x1b");
     },
     130, "", "<Alpha> cmd-a\nx<Beta> cmd-b\n<Gamma> cmd-c\n"},
    {"a right click after keys declines the store question", kItems,
     [](HeadlessConsole& c) {
         c.keys(kDownKey).keys(kF2).keys("x").keys("\r").move_to(40, 12).click(2).keys("\x1b");
     },
     130, "", ""},
    {"every wheel notch is one step", numbered_items(9),
     [](HeadlessConsole& c) {
         c.move_to(40, 12);
         wheel_down(c, 6);
         c.keys("\r");
     },
     7, "0/7 i7 run 7  \n", ""},
    {"digits of the number entry typed in one burst", numbered_items(12),
     [](HeadlessConsole& c) { c.keys("1").keys("2\r").keys("\r"); }, 12, "0/12 i12 run 12  \n", ""},
    {"the add prompt takes a burst of typing", kItems,
     [](HeadlessConsole& c) { c.keys(kInsert).keys("new one\r").keys("\x1b"); }, 130, "",
     "new one\n<Alpha> cmd-a\n<Beta> cmd-b\n<Gamma> cmd-c\n"},
    {"the field editor takes a burst of typing and the key that stores", kItems,
     [](HeadlessConsole& c) { c.keys(kF2 + "ab\r\r").keys("\x1b"); }, 130, "",
     "ab<Alpha> cmd-a\n<Beta> cmd-b\n<Gamma> cmd-c\n"},
    {"a click answers the delete question after keys", kItems,
     [](HeadlessConsole& c) {
         c.keys(kDownKey).keys(kDelete).move_to(40, 12).click(1).keys("\x1b");
     },
     130, "", "<Alpha> cmd-a\n<Gamma> cmd-c\n"},
    {"a click answers the copy question after keys", kItems,
     [](HeadlessConsole& c) { c.keys(kF5).move_to(40, 12).click(1).keys("\x1b"); }, 130, "",
     "<Alpha> cmd-a\n<Alpha> cmd-a\n<Beta> cmd-b\n<Gamma> cmd-c\n"},
    {"keys after a click go to the menu the click left", kItems,
     [](HeadlessConsole& c) { c.keys(kDelete).move_to(40, 12).click(2).keys(kDownKey + "\r"); }, 2,
     "0/2  cmd-b  \n", ""},
    {"a click that chains to a menu does not act on it", "<again> go ?menu.dat\n<two> echo two\n",
     [](HeadlessConsole& c) { c.move_to(40, 12).click(1).keys(kDownKey + "\r"); }, 2,
     "0/2  echo two  \n", ""},
    {"a move that came behind a wheel notch moves the bar after the notch's step",
     numbered_items(5),
     [](HeadlessConsole& c) {
         c.keys("\x0C");  // Right on a parent without children: a beep, input comes meanwhile
         c.mouse({MouseReport::Kind::wheel_down, 40, 12, 0});
         c.move_to(40, 5).keys("\r");
     },
     1, "0/1 i1 run 1  \n", ""},
    {"a notch after a release that moved the pointer is a step of its own", numbered_items(5),
     [](HeadlessConsole& c) {
         c.keys("\x0C");
         c.mouse({MouseReport::Kind::wheel_down, 32, 8, 0});
         c.mouse({MouseReport::Kind::wheel_up, 44, 22, 0});
         c.release(4);  // at the cell the pointer was last moved to: 1,1
         c.mouse({MouseReport::Kind::wheel_down, 47, 21, 0});
         c.keys("\r");
     },
     1, "0/1 i1 run 1  \n", ""},
    {"a notch after a burst of keys that do nothing is still a step", numbered_items(5),
     [](HeadlessConsole& c) {
         for (int k = 0; k < 12; ++k) c.keys("G");
         wheel_down(c, 1);
         c.keys("\r");
     },
     2, "0/2 i2 run 2  \n", ""},
    {"a click away from the pointer is seen before its move", "e\n>\n",
     [](HeadlessConsole& c) {
         c.move_to(1, 19);
         c.mouse({MouseReport::Kind::wheel_up, 1, 1, 0});  // Up, to item 2
         c.click(1);  // at 1,19, on no item, 18 rows below the notch's cell
         c.keys("\r");
     },
     2, "0/2 >  \n", ""},
    {"a notch read while the move before it is still unseen", "2\n<\n",
     [](HeadlessConsole& c) {
         c.move_to(16, 6).move_to(36, 1);
         c.mouse({MouseReport::Kind::wheel_down, 1, 1, 0});
         c.keys("\r");
     },
     1, "0/1 2  \n", ""},
    {"a click right after a move is seen after the move's step", "3\n<\n",
     [](HeadlessConsole& c) {
         c.release(4);               // a release of nothing held: only places the pointer
         c.move_to(16, 6).click(1);  // the move is Down, the click on no item
         c.keys("\r");
     },
     2, "0/2 <  \n", ""},
    {"a key typed while a button is held acts after the press", "<Alpha> cmd-a\n",
     [](HeadlessConsole& c) {
         c.then([] {});  // a wait that brings no input: the driver's reads wait next
         c.press(1).keys("\x1b").release(1);
     },
     1, "0/1  cmd-a  \n", ""},
    {"a click well after a beep is seen after the move before it", "<Alpha> cmd-a\n<Beta> cmd-b\n",
     [](HeadlessConsole& c) {
         // Right on a parent without children beeps; the move is Down, the click on no item.
         c.move_to(42, 1).keys("\x0C");
         c.pause(400).move_to(80, 14).click(1);
         c.keys("\r");
     },
     2, "0/2  cmd-b  \n", ""},
    {"a notch after a number entry that a move held up is still a step", numbered_items(5),
     [](HeadlessConsole& c) {
         c.keys("0").move_to(40, 12).keys("9");  // 9: no item, the bar stays
         wheel_down(c, 1);
         c.keys("\r");
     },
     2, "0/2 i2 run 2  \n", ""},
    {"a key typed while the right button is held goes to what the release starts", "",
     [](HeadlessConsole& c) {
         c.click(1);  // on no item: the reads after it take the next press in late in a pass
         c.pause(400).press(2).keys("t").release(2);  // a right click on the empty menu adds
         c.keys("\r\r");
     },
     1, "0/1 t  \n", "t\n"},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class InputTiming : public testing::TestWithParam<Case> {
  protected:
    ScratchDir dir;
};

TEST_P(InputTiming, EveryTimingEndsAsTheSlowOne) {
    const Case& c = GetParam();
    const std::string path = dir.path("menu.dat");
    const std::string out = dir.path("out");
    const RunResult slow = run_with_timing(path, c.menu, c.script, kSlowDelivery, out);
    EXPECT_EQ(slow.status, c.status) << describe(slow);
    EXPECT_EQ(slow.out, c.out) << describe(slow);
    EXPECT_EQ(slow.file, c.file.empty() ? c.menu : c.file) << describe(slow);
    for (const Timing& timing : kTimings) {
        const RunResult fast = run_with_timing(path, c.menu, c.script, timing, out);
        EXPECT_EQ(fast, slow) << timing.name << ":\n" << describe(fast);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, InputTiming, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
