// The main loop: refused parents, chaining to other data files, the output line and the status.
#include "run/main_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "input/mymouse.h"
#include "menu/chained_file.h"
#include "menu/read_data.h"
#include "output/output_fixture.h"

namespace {

TEST(ChainedFile, NamesTheFileAfterTheFirstQuestionMark) {
    Menu menu;
    std::strcpy(menu.options.chain_dir, "/data/");
    std::strcpy(menu.options.command_line_file, "/home/u/menu.dat");
    struct Case {
        const char* line;
        const char* file;
        Chain chain;
    };
    const Case cases[] = {
        {"sub ?sub.dat\n", "/data/sub.dat", Chain::file},
        {"?sub.dat", "/data/sub.dat",
         Chain::file},  // the label may hold it; no line end: taken whole
        {"sub ?sub.dat k\n", "/data/sub.dat", Chain::file_with_option_k},
        {"sub ?sub.dat -keep\n", "/data/sub.dat",
         Chain::file_with_option_k},                      // any k after the name
        {"kk ?sub.dat\n", "/data/sub.dat", Chain::file},  // not one before it
        {"sub ?sub.dat ヌ\n"_sj, "/data/sub.dat",
         Chain::file},  // 83h 6Bh: the k of a kanji is none
        {"abs ?%/other/x.dat go\n", "/other/x.dat", Chain::file},
        {"abs ?%/other/x.dat k\n", "/other/x.dat", Chain::file_with_option_k},
        {"back ?? k\n", "/home/u/menu.dat", Chain::file},  // always clears
        {"copy a?.txt b\n", "/data/.txt", Chain::file},    // a wildcard names what follows it
        {"two ?a.dat ?b.dat\n", "/data/a.dat", Chain::file},
    };
    for (const Case& c : cases) {
        char file[kPathSize] = "untouched";
        EXPECT_EQ(chained_file(menu, c.line, file), c.chain) << c.line;
        EXPECT_STREQ(file, c.file) << c.line;
    }

    char file[kPathSize];
    EXPECT_EQ(chained_file(menu, "plain echo\n", file), Chain::none);
    EXPECT_EQ(chained_file(menu, ("long ?%/" + std::string(kPathSize, 'x') + "\n").c_str(), file),
              Chain::none);

    // Only the name from the line is cut at a blank: directories are taken whole.
    std::strcpy(menu.options.chain_dir, "/my data/");
    std::strcpy(menu.options.command_line_file, "/my data/menu.dat");
    EXPECT_EQ(chained_file(menu, "sub ?sub.dat k\n", file), Chain::file_with_option_k);
    EXPECT_STREQ(file, "/my data/sub.dat");
    EXPECT_EQ(chained_file(menu, "back ??\n", file), Chain::file);
    EXPECT_STREQ(file, "/my data/menu.dat");
}

struct Ending {
    int status = -1;
    std::string out;
};

// Runs main_loop on the loaded model until the program's exit.
Ending run_main_loop(Menu& menu) {
    Ending run;
    StdoutCapture capture;
    try {
        main_loop(menu);
    } catch (const ProgramExit& exit) {
        run.status = exit.status;
    }
    run.out = capture.take();
    return run;
}

class MainLoopTest : public testing::Test {
  protected:
    MainLoopTest()
        : main_file(dir, {"p1 echo one\n", "/c1 echo child one\n", "/c2 back ?? again\n",
                          "p2 go ?sub.dat\n", "p3 go ?sub.dat k\n",
                          "p4 go ?%" + dir.path("other/x.dat") + " now\n", "p5 copy ?nomatch.dat\n",
                          "p6 copy ?*.dat b\n"}),
          sub_file(dir,
                   {"s1 echo sub1\n", "s2 echo sub2\n", "/sc1 echo subchild\n", "s3 back ??\n"},
                   "sub.dat") {
        std::filesystem::create_directory(dir.path("other"));
        write_file(dir.path("other/x.dat"), "x1 echo x1\n");
        start(main_file.path);
    }

    // What start-up leaves: the paths, the step values and the first load.
    void start(const std::string& path) {
        std::strcpy(menu.content.data_file, path.c_str());
        std::strcpy(menu.options.command_line_file, path.c_str());
        std::strcpy(menu.options.chain_dir, (dir.dir() + "/").c_str());
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
        ASSERT_EQ(read_data(menu.content, menu.options, menu.content.data_file), DataFile::loaded);
    }

    Menu menu;
    ScratchDir dir;
    HeadlessConsole console;
    LinesFile main_file;
    LinesFile sub_file;
};

TEST_F(MainLoopTest, TheStatusIsListTimesThirtyPlusEntryInEightBits) {
    LinesFile big(
        dir,
        [] {
            std::vector<std::string> lines;
            for (int p = 1; p <= 9; ++p) {
                lines.push_back("p" + std::to_string(p) + " run " + std::to_string(p) + "\n");
                int children = p == 2 ? 5 : p == 8 ? 16 : p == 9 ? 1 : 0;
                for (int c = 1; c <= children; ++c)
                    lines.push_back("/c" + std::to_string(c) + " sub " + std::to_string(c) + "\n");
            }
            return lines;
        }(),
        "big.dat");
    struct Case {
        const char* name;
        std::function<void(HeadlessConsole&)> keys;
        int status;
        const char* out;
    };
    const Case cases[] = {
        {"parent 3", [](HeadlessConsole& c) { c.keys("03"); }, 3, "0/3 p3 run 3  \n"},
        {"parent 2 with Enter", [](HeadlessConsole& c) { c.keys("02").key(kKeyEnter); }, 2,
         "0/2 p2 run 2  \n"},
        {"child 5 of parent 2",
         [](HeadlessConsole& c) { c.keys("02").scan(kScanRight).keys("05"); }, 65,
         "2/5 c5 sub 5  \n"},
        {"child 16 of parent 8 gives 256",
         [](HeadlessConsole& c) { c.keys("08").scan(kScanRight).keys("16"); }, 0,
         "8/16 c16 sub 16  \n"},
        {"child 1 of parent 9 gives 271",
         [](HeadlessConsole& c) { c.keys("09").scan(kScanRight).key(kKeyEnter); }, 15,
         "9/1 c1 sub 1  \n"},
    };
    for (const Case& c : cases) {
        HeadlessConsole keys;
        menu = Menu{};
        start(big.path);
        c.keys(keys);
        Ending run = run_main_loop(menu);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(keys.cursor_type(), 1) << c.name;
        EXPECT_EQ(keys.row_text(1), "") << c.name;
    }
}

TEST_F(MainLoopTest, OptionKRefusesParentsUnlessTheFileHasNoChildren) {
    menu.options.no_parent_choice = 1;
    // Enter on parent 1 and the number of a childless parent are both refused.
    console.key(kKeyEnter).keys("05").keys("01").scan(kScanRight).key(kKeyEnter);
    Ending run = run_main_loop(menu);
    EXPECT_EQ(run.status, 31);
    EXPECT_EQ(run.out, "1/1 c1 echo child one  \n");

    LinesFile flat(dir, {"f1 echo f1\n", "f2 echo f2\n"}, "flat.dat");
    menu = Menu{};
    menu.options.no_parent_choice = 1;
    start(flat.path);
    console.keys("02");
    run = run_main_loop(menu);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "0/2 f2 echo f2  \n");
}

TEST_F(MainLoopTest, ChainedLinesLoadTheirFileOrAreTheCommand) {
    struct Case {
        const char* name;
        std::function<void(HeadlessConsole&)> keys;
        int status;
        std::string out;
        std::string data_file;
        int oya_f;
        bool k_at_start = false;
    };
    const std::string main_path = main_file.path;
    const std::string sub_path = sub_file.path;
    const Case cases[] = {
        {"a name in d_dir", [](HeadlessConsole& c) { c.keys("02").keys("01"); }, 1,
         "0/1 s1 echo sub1  \n", sub_path, 0},
        {"k after the name refuses the new parents",
         [](HeadlessConsole& c) {
             c.keys("03").keys("01").keys("02").scan(kScanRight).key(kKeyEnter);
         },
         61, "2/1 sc1 echo subchild  \n", sub_path, 1},
        {"a full path after %", [](HeadlessConsole& c) { c.keys("04").keys("01"); }, 1,
         "0/1 x1 echo x1  \n", dir.path("other/x.dat"), 0},
        {"?? goes back to the command-line file",
         [](HeadlessConsole& c) { c.keys("02").keys("03").keys("01").key(kKeyEnter); }, 1,
         "0/1 p1 echo one  \n", main_path, 0},
        {"?? in a child clears option k",
         [](HeadlessConsole& c) {
             c.keys("01").scan(kScanRight).scan(kScanDown).key(kKeyEnter).keys("01").key(kKeyEnter);
         },
         1, "0/1 p1 echo one  \n", main_path, 0, true},
        {"a name that matches nothing is the command", [](HeadlessConsole& c) { c.keys("05"); }, 5,
         "0/5 p5 copy ?nomatch.dat  \n", main_path, 0},
        {"a pattern that matches but cannot be opened is the command",
         [](HeadlessConsole& c) { c.keys("06"); }, 6, "0/6 p6 copy ?*.dat b  \n", main_path, 0},
    };
    for (const Case& c : cases) {
        HeadlessConsole keys;
        menu = Menu{};
        start(main_path);
        menu.options.no_parent_choice = c.k_at_start ? 1 : 0;
        c.keys(keys);
        Ending run = run_main_loop(menu);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(menu.content.data_file, c.data_file) << c.name;
        EXPECT_EQ(menu.options.no_parent_choice, c.oya_f) << c.name;
        EXPECT_EQ(std::string(menu.options.command_line_file), main_path) << c.name;
    }
}

TEST_F(MainLoopTest, OptionDPutsChainedNamesInItsDirectory) {
    std::filesystem::create_directory(dir.path("d"));
    write_file(dir.path("d/sub.dat"), "d1 echo from d\n");
    std::strcpy(menu.options.chain_dir, dir.path("d/").c_str());
    console.keys("02").keys("01");
    Ending run = run_main_loop(menu);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "0/1 d1 echo from d  \n");
}

TEST_F(MainLoopTest, TheNewMenuStartsOnceNoButtonIsDown) {
    // The left button goes down while the number is typed and is let go after the chain: the
    // new menu must not take that press for a click on its first parent.
    console.with_mouse();
    console.move_to(10, 10).keys("0").press(1).keys("2").pause(300).release(1);
    console.scan(kScanDown).key(kKeyEnter);
    Ending run = run_main_loop(menu);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "0/2 s2 echo sub2  \n");
}

// The menus keep the pointer at their home position; at the end it goes back where the set-up
// found it, after the driver's reset: the middle of the 80 x 25 screen.
TEST_F(MainLoopTest, ThePointerGoesBackWhereTheSetUpFoundIt) {
    console.with_mouse();
    console.move_to(10, 10).keys("05");
    Ending run = run_main_loop(menu);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(get_MouseX(), 320u);
    EXPECT_EQ(get_MouseY(), 100u);
}

// A line the menu no longer shows is never written: the menu comes back as the file is now, the
// cursor on the parent it was on, with the note, and the user chooses again.
TEST_F(MainLoopTest, AFileChangedBeforeTheChoiceIsLoadedAgainAndTheUserChoosesAgain) {
    console.keys("05");
    write_file(main_file.path, "p0 new first\n" + read_file(main_file.path));
    StdoutCapture capture;
    EXPECT_THROW(main_loop(menu), ScriptRanDry);  // the menu is back, waiting for a key
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(console.row_text(25), "ファイルが変わっていたので読み直しました。"_sj);
    EXPECT_EQ(console.row_text(5).rfind(" 5:p4", 0), 0u);  // the cursor's row, now p4
    EXPECT_EQ(console.colour_at(2, 5), bar_attribute(menu.options.highlight_colour));

    console.keys("06");
    Ending run = run_main_loop(menu);
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.out, "0/6 p5 copy ?nomatch.dat  \n");
}

TEST_F(MainLoopTest, ADataFileGoneBeforeTheChoiceGivesTheLoadersMessageAndNoLine) {
    console.keys("05");
    ASSERT_EQ(std::remove(main_file.path.c_str()), 0);
    StdoutCapture capture;
    testing::internal::CaptureStderr();
    EXPECT_THROW(main_loop(menu), ScriptRanDry);  // the empty menu waits for a key
    std::fflush(stderr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(capture.take(), "");  // no line, and no message where a line is expected
    EXPECT_EQ(errors,
              "zel: " + main_file.path + ": そのようなファイルやディレクトリはありません\n");
    EXPECT_EQ(menu.content.entry_count[0], 0);
}

}  // namespace
