// Whole runs on a real terminal: the chosen line on standard output, byte for byte, and the
// status, for parents, children, substitutions by keys and mouse, and a chained file.
#include <filesystem>
#include <functional>
#include <string>

#include "charset/sjis_literal.h"
#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// Written in Shift-JIS: this file is compiled to CP932 like the data files it writes.
const std::string kMenu =
    "#出力のテスト\n"_sj
    "p1 echo one\n"
    "/c1 echo 子供 <lbl> x\n"_sj
    "p2 copy \\a to \\b\n"
    "p3 go ?sub.dat\n"
    "p4 echo 表示\n"_sj
    "p5 copy ?none.dat\n"
    "p6 go ?sub.dat k\n"
    "p7 go ?%sub.dat\n"
    "p8 x\n"
    "/k1 echo 1\n"
    "/k2 echo 2\n"
    "/k3 echo 3\n"
    "/k4 echo 4\n"
    "/k5 echo 5\n"
    "/k6 echo 6\n"
    "/k7 echo 7\n"
    "/k8 echo 8\n"
    "/k9 echo 9\n"
    "/k10 echo 10\n"
    "/k11 echo 11\n"
    "/k12 echo 12\n"
    "/k13 echo 13\n"
    "/k14 echo 14\n"
    "/k15 echo 15\n"
    "/k16 echo 16\n"
    "p9 x\n"
    "/c9 last child\n"
    "\\a A BB C\n"
    "\\b X Y\n";
const std::string kSub = "s1 echo sub\n/sc1 echo subchild\ns2 back ??\n";
const std::string kSubInD = "t1 echo in d\n";
const std::string kFlat = "f1 echo flat\nf2 echo two\n";

struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(TmuxSession&)> steps;
    std::string output;
    int status;
};

class OutputRun : public testing::TestWithParam<std::string> {};

TEST_P(OutputRun, WritesTheChosenLineAndEndsWithItsStatus) {
    const std::vector<RunCase> cases = {
        {"a parent",
         {"menu.dat"},
         [](TmuxSession& z) { z.send_text("04"); },
         "0/4 p4 echo 表示  \n"_sj,
         4},
        {"a child with option w",
         {"menu.dat", "w"},
         [](TmuxSession& z) {
             z.send_text("01");
             z.send_keys({"Right"});
             z.send_text("01");
         },
         "1/1 p1 echo one c1 echo 子供  x  \n"_sj,
         31},
        {"child 16 of parent 8 in eight bits",
         {"menu.dat"},
         [](TmuxSession& z) {
             z.send_text("08");
             z.send_keys({"Right"});
             z.send_text("16");
         },
         "8/16 k16 echo 16  \n",
         0},
        {"child 1 of parent 9 in eight bits",
         {"menu.dat"},
         [](TmuxSession& z) {
             z.send_text("09");
             z.send_keys({"Right", "Enter"});
         },
         "9/1 c9 last child  \n",
         15},
        {"two sets by keys",
         {"menu.dat"},
         [](TmuxSession& z) {
             z.send_text("02");
             ASSERT_TRUE(z.wait_for("BB"));
             z.send_keys({"Down", "Enter"});
             ASSERT_TRUE(z.wait_for("Y"));
             z.send_keys({"Up", "Enter"});
         },
         "0/2 p2 copy BB to Y  \n",
         2},
        {"a set by mouse",
         {"menu.dat"},
         [](TmuxSession& z) {
             z.send_text("02");
             ASSERT_TRUE(z.wait_for("BB"));
             // The first report places the pointer; three rows down is one step.
             z.send_bytes("\x1b[<35;10;10M");
             z.send_bytes("\x1b[<35;10;13M");
             z.send_bytes("\x1b[<35;10;16M");
             ASSERT_TRUE(z.wait_quiet());
             z.send_bytes("\x1b[<0;10;16M");
             z.send_bytes("\x1b[<0;10;16m");
             ASSERT_TRUE(z.wait_for("Y"));
             z.send_keys({"Enter"});
         },
         "0/2 p2 copy C to X  \n",
         2},
        {"a name in the data file's directory",
         {"menu.dat"},
         [](TmuxSession& z) {
             z.send_text("03");
             ASSERT_TRUE(z.wait_for("s2"));
             z.send_text("01");
             z.send_keys({"Enter"});
         },
         "0/1 s1 echo sub  \n",
         1},
        {"option d",
         {"menu.dat", "dd/"},
         [](TmuxSession& z) {
             z.send_text("03");
             ASSERT_TRUE(z.wait_for("t1"));
             z.send_text("01");
         },
         "0/1 t1 echo in d  \n",
         1},
        {"a path after % without option d's directory",
         {"menu.dat", "dd/"},
         [](TmuxSession& z) {
             z.send_text("07");
             ASSERT_TRUE(z.wait_for("s2"));
             z.send_text("01");
             z.send_keys({"Enter"});
         },
         "0/1 s1 echo sub  \n",
         1},
        {"?? back to the command-line file",
         {"menu.dat"},
         [](TmuxSession& z) {
             z.send_text("03");
             ASSERT_TRUE(z.wait_for("s2"));
             z.send_text("02");
             ASSERT_TRUE(z.wait_for("p9"));
             z.send_text("04");
         },
         "0/4 p4 echo 表示  \n"_sj,
         4},
        {"a name that matches nothing",
         {"menu.dat"},
         [](TmuxSession& z) { z.send_text("05"); },
         "0/5 p5 copy ?none.dat  \n",
         5},
        {"k after a name refuses the new parents",
         {"menu.dat"},
         [](TmuxSession& z) {
             z.send_text("06");
             ASSERT_TRUE(z.wait_for("s2"));
             z.send_text("02");
             z.send_text("01");
             z.send_keys({"Right", "Enter"});
         },
         "1/1 sc1 echo subchild  \n",
         31},
        {"option k",
         {"menu.dat", "k"},
         [](TmuxSession& z) {
             z.send_text("04");
             z.send_text("01");
             z.send_keys({"Right"});
             z.send_text("01");
         },
         "1/1 c1 echo 子供  x  \n"_sj,
         31},
        {"option k and a file without child lines",
         {"flat.dat", "k"},
         [](TmuxSession& z) { z.send_text("02"); },
         "0/2 f2 echo two  \n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxOptions options = TmuxOptions::with_term(GetParam());
        options.start = false;
        TmuxSession zel(c.arguments, options);
        write_file(zel.path("menu.dat"), kMenu);
        write_file(zel.path("sub.dat"), kSub);
        std::filesystem::create_directory(zel.path("d"));
        write_file(zel.path("d/sub.dat"), kSubInD);
        write_file(zel.path("flat.dat"), kFlat);
        zel.start();
        ASSERT_TRUE(zel.wait_for(" 2:"));
        c.steps(zel);
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.standard_output(), c.output);
        EXPECT_EQ(zel.status(), c.status);
        EXPECT_EQ(zel.standard_error(), "");
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
        EXPECT_EQ(zel.display("#{alternate_on} #{mouse_any_flag}"), "0 0");
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, OutputRun, testing::ValuesIn(kTerminalTypes), terminal_name);

}  // namespace
