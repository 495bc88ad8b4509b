// Whole runs on a real terminal: the chosen line on standard output, byte for byte, and the
// status, for parents, children, substitutions by keys and mouse, and a chained file.
#include <functional>
#include <string>

#include "support/test_support.h"
#include "terminal/tmux_harness.h"

namespace {

// Written in Shift-JIS: this file is compiled to CP932 like the data files it writes.
const std::string kMenu =
    "#出力のテスト\n"
    "p1 echo one\n"
    "/c1 echo 子供 <lbl> x\n"
    "p2 copy \\a to \\b\n"
    "p3 go ?sub.dat\n"
    "p4 echo 表示\n"
    "p5 x\n"
    "p6 x\n"
    "p7 x\n"
    "p8 x\n"
    "p9 x\n"
    "/c9 last child\n"
    "\\a A BB C\n"
    "\\b X Y\n";
const std::string kSub = "s1 echo sub\n";

struct RunCase {
    const char* name;
    std::vector<std::string> options;
    std::function<void(TmuxSession&)> steps;
    std::string output;
    // A parent's status is its own number. The child rows fit 30 times the parent plus the child:
    // 1/1 gives 31, and 9/1 gives 271, which eight bits cut to 271 - 256 = 15.
    int status;
};

class OutputRun : public testing::TestWithParam<std::string> {};

TEST_P(OutputRun, WritesTheChosenLineAndEndsWithItsStatus) {
    const std::vector<RunCase> cases = {
        {"a parent", {}, [](TmuxSession& z) { z.send_text("04"); }, "0/4 p4 echo 表示  \n", 4},
        {"a child with option w",
         {"w"},
         [](TmuxSession& z) {
             // With option w the output carries the parent's text ahead of the child's. The label
             // in c1 leaves nothing behind but the blanks on both sides of it.
             z.send_text("01");
             z.send_keys({"Right"});
             z.send_text("01");
         },
         "1/1 p1 echo one c1 echo 子供  x  \n",
         31},
        {"child 1 of parent 9 in eight bits",
         {},
         [](TmuxSession& z) {
             // p9 has a child, and its number does not end the run as 04 does for p4. Right then
             // enters the child list and Enter takes its first line.
             z.send_text("09");
             z.send_keys({"Right", "Enter"});
         },
         "9/1 c9 last child  \n",
         15},
        {"two sets by keys",
         {},
         [](TmuxSession& z) {
             z.send_text("02");
             ASSERT_TRUE(z.wait_for("BB"));
             z.send_keys({"Down", "Enter"});
             ASSERT_TRUE(z.wait_for("Y"));
             // The second set starts on X, so Up wraps round to Y, the last of its two words.
             z.send_keys({"Up", "Enter"});
         },
         "0/2 p2 copy BB to Y  \n",
         2},
        {"a set by mouse",
         {},
         [](TmuxSession& z) {
             z.send_text("02");
             ASSERT_TRUE(z.wait_for("BB"));
             // The first report places the pointer; three rows down is one step.
             z.send_bytes("\x1b[<35;10;10M");
             z.send_bytes("\x1b[<35;10;13M");
             // Six rows in two reports make two steps, from A past BB to C.
             z.send_bytes("\x1b[<35;10;16M");
             ASSERT_TRUE(z.wait_quiet());
             z.send_bytes("\x1b[<0;10;16M");
             z.send_bytes("\x1b[<0;10;16m");
             ASSERT_TRUE(z.wait_for("Y"));
             z.send_keys({"Enter"});
         },
         "0/2 p2 copy C to X  \n",
         2},
        {"a chained file",
         {},
         [](TmuxSession& z) {
             z.send_text("03");
             ASSERT_TRUE(z.wait_for("s1"));
             z.send_text("01");
         },
         "0/1 s1 echo sub  \n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        // The session has to exist before its directory can be filled, and both menus must be
        // there before zel runs.
        options.start = false;
        std::vector<std::string> arguments = {"menu.dat"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        TmuxSession zel(arguments, options);
        write_file(zel.path("menu.dat"), kMenu);
        write_file(zel.path("sub.dat"), kSub);
        zel.start();
        ASSERT_TRUE(zel.wait_for("p9"));
        c.steps(zel);
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.standard_output(), c.output);
        EXPECT_EQ(zel.status(), c.status);
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
        // tmux reports whether the pane is on the alternate screen and whether a mouse mode is on;
        // both must be off again after the exit.
        EXPECT_EQ(zel.display("#{alternate_on} #{mouse_any_flag}"), "0 0");
    }
}

// GoogleTest takes only letters, digits and underscores in these names, so xterm-256color would
// become xterm_256color.
INSTANTIATE_TEST_SUITE_P(Terminals, OutputRun, testing::ValuesIn(kTerminalTypes),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
