// Whole runs on a real terminal: the chosen line on standard output, byte for byte, and the
// status, for parents, children, substitutions by keys and mouse, and a chained file; the same
// menus in Shift-JIS and in UTF-8, the chained files in the other encoding.
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "charset/sjis_literal.h"
#include "support/test_support.h"
#include "support/two_encodings.h"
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
const std::string kSub = "s1 echo 副\n/sc1 echo 副の子\ns2 back ??\n"_sj;
const std::string kSubInD = "t1 echo ｄの中\n"_sj;
const std::string kFlat = "f1 echo flat\nf2 echo two\n";

struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(TmuxSession&)> steps;
    std::string output;  // in Shift-JIS, written in the encoding of the file it comes from
    int status;
    bool from_chained_file = false;
};

// The terminal type, and the encoding of the command-line files; the chained ones have the
// other (UTF-8 with a BOM beside Shift-JIS).
using RunParameters = std::tuple<std::string, FileForm>;

class OutputRun : public testing::TestWithParam<RunParameters> {};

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
             // The pointer over no choice, then over C (row 8) lights it for Enter.
             z.send_bytes("\x1b[<35;10;10M");
             z.send_bytes("\x1b[<35;3;8M");
             ASSERT_TRUE(z.wait_quiet());
             z.send_keys({"Enter"});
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
         "0/1 s1 echo 副  \n"_sj,
         1,
         true},
        {"option d",
         {"menu.dat", "dd/"},
         [](TmuxSession& z) {
             z.send_text("03");
             ASSERT_TRUE(z.wait_for("t1"));
             z.send_text("01");
         },
         "0/1 t1 echo ｄの中  \n"_sj,
         1,
         true},
        {"a path after % without option d's directory",
         {"menu.dat", "dd/"},
         [](TmuxSession& z) {
             z.send_text("07");
             ASSERT_TRUE(z.wait_for("s2"));
             z.send_text("01");
             z.send_keys({"Enter"});
         },
         "0/1 s1 echo 副  \n"_sj,
         1,
         true},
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
         "1/1 sc1 echo 副の子  \n"_sj,
         31,
         true},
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
        const auto& [term, form] = GetParam();
        const FileForm chained =
            form == FileForm::shift_jis ? FileForm::utf8_bom : FileForm::shift_jis;
        TmuxOptions options = TmuxOptions::with_term(term);
        options.start = false;
        TmuxSession zel(c.arguments, options);
        write_file(zel.path("menu.dat"), in_form(kMenu, form));
        write_file(zel.path("sub.dat"), in_form(kSub, chained));
        std::filesystem::create_directory(zel.path("d"));
        write_file(zel.path("d/sub.dat"), in_form(kSubInD, chained));
        write_file(zel.path("flat.dat"), in_form(kFlat, form));
        zel.start();
        ASSERT_TRUE(zel.wait_for(" 2:"));
        c.steps(zel);
        ASSERT_TRUE(zel.wait_exit());
        const FileForm output_form = c.from_chained_file ? chained : form;
        EXPECT_EQ(zel.standard_output(),
                  output_form == FileForm::shift_jis ? c.output : to_utf8(c.output));
        EXPECT_EQ(zel.status(), c.status);
        EXPECT_EQ(zel.standard_error(), "");
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
        EXPECT_EQ(zel.display("#{alternate_on} #{mouse_any_flag}"), "0 0");
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, OutputRun,
                         testing::Combine(testing::ValuesIn(kTerminalTypes),
                                          testing::Values(FileForm::shift_jis, FileForm::utf8)),
                         [](const testing::TestParamInfo<RunParameters>& info) {
                             std::string name =
                                 std::get<0>(info.param) + "_" + form_name(std::get<1>(info.param));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A menu line that would set the window's title and write the clipboard (OSC 0 and 52), with a
// tab and the kanji 亜, whose second byte 9Fh is a C1 control's in Latin-1; a UTF-8 menu's line
// ends in the C1 control U+009B. On the terminal the controls are shown escaped and the
// terminal obeys none; in a file the line is the menu's bytes.
class ControlLine : public testing::TestWithParam<FileForm> {};

TEST_P(ControlLine, IsShownEscapedOnTheTerminalAndWrittenByteForByteElsewhere) {
    const FileForm form = GetParam();
    const std::string utf8_c1 = form == FileForm::utf8 ? "\xc2\x9b" : "";
    const std::string line =
        in_form("ls echo hi \x1b]52;c;aGVsbG8=\x07\x1b]0;PWNED\x07 亜\t."_sj, form) + utf8_c1;
    const std::string escaped = "0/1 ls echo hi \\x1b]52;c;aGVsbG8=\\x07\\x1b]0;PWNED\\x07 ";
    for (const auto output : {TmuxOptions::Output::terminal, TmuxOptions::Output::file}) {
        const bool on_terminal = output == TmuxOptions::Output::terminal;
        SCOPED_TRACE(on_terminal ? "on the terminal" : "in a file");
        TmuxOptions options;
        options.start = false;
        options.output = output;
        TmuxSession zel({"menu.dat"}, options);
        write_file(zel.path("menu.dat"), line + "\n");
        zel.start();
        ASSERT_TRUE(zel.wait_for(" 1:"));
        const std::string title = zel.display("#{pane_title}");
        zel.send_keys({"Enter"});
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.status(), 1);
        if (!on_terminal) {
            EXPECT_EQ(zel.standard_output(), "0/1 " + line + "  \n");
            continue;
        }
        ASSERT_TRUE(zel.wait_for(escaped)) << "the controls were not shown";
        const std::string screen = zel.screen_text();
        EXPECT_EQ(zel.display("#{pane_title}"), title);
        if (form == FileForm::utf8) {
            EXPECT_NE(screen.find("亜\\x09.\\xc2\\x9b"), std::string::npos) << screen;
        } else {
            EXPECT_NE(screen.find("\\x09."), std::string::npos) << screen;
            EXPECT_EQ(screen.find("\\x9f"), std::string::npos) << "a kanji was cut: " << screen;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, ControlLine,
                         testing::Values(FileForm::shift_jis, FileForm::utf8),
                         [](const testing::TestParamInfo<FileForm>& info) {
                             return info.param == FileForm::shift_jis ? "ShiftJis" : "Utf8";
                         });

// A standard descriptor closed by the caller: the terminal never lands on it, the menu works,
// and only a closed standard output fails, when the chosen line is written.
TEST(ClosedDescriptor, TheMenuRunsAndOnlyAClosedOutputFailsTheChoice) {
    struct Case {
        const char* redirection;
        std::string output;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"2>&-", "0/1 f1 echo flat  \n", 1, ""},
        {"<&-", "0/1 f1 echo flat  \n", 1, ""},
        // The harness's locale is C.UTF-8: zel's words in Japanese, the system's reason
        // untranslated.
        {">&-", "", 255, utf8(u8"zel: 選んだ行を書き出せません: 不正なファイル記述子です\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirection);
        TmuxOptions options;
        options.start = false;
        options.redirections = c.redirection;
        TmuxSession zel({"flat.dat"}, options);
        write_file(zel.path("flat.dat"), kFlat);
        zel.start();
        ASSERT_TRUE(zel.wait_for(" 2:"));
        ASSERT_TRUE(zel.wait_quiet());
        zel.send_keys({"Enter"});
        ASSERT_TRUE(zel.wait_exit());
        EXPECT_EQ(zel.status(), c.status);
        EXPECT_EQ(zel.standard_output(), c.output);
        EXPECT_EQ(zel.standard_error(), c.error);
        EXPECT_EQ(zel.stty_after(), zel.stty_before());
        EXPECT_EQ(zel.display("#{alternate_on} #{mouse_any_flag}"), "0 0");
    }
}

}  // namespace
