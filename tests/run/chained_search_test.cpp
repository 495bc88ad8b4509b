// The search in chained menus, chosen through the main loop: what Enter on a match from another
// file gives, against the same choice made by chaining and choosing by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "input/mymouse.h"
#include "menu/read_data.h"
#include "output/output_fixture.h"
#include "run/main_loop.h"
#include "screen/marked_text.h"
#include "screen/menu_draw.h"
#include "support/test_support.h"
#include "support/two_encodings.h"

namespace {

struct Ending {
    int status = -1;
    std::string out;
    std::string data_file;
};

class ChainedSearchTest : public testing::Test {
  protected:
    // A Shift-JIS menu, a UTF-8 one below it, and a Shift-JIS one below that with a
    // substitution set and a suffix, which chains back up.
    ChainedSearchTest() {
        // Parent 3 names git.dat by another path: the search reads it once, under parent 1.
        write_file(dir.path("main.dat"), "#メイン\n<ギット> ?git.dat\n<一覧> ls -la\n<また> ?%"_sj +
                                             dir.path("git.dat") + "\n");
        write_file(dir.path("git.dat"),
                   in_form("<履歴> git log\n<深く> ?deep.dat\n<戻る> ??\n"_sj, FileForm::utf8));
        write_file(dir.path("deep.dat"),
                   "! --verbose\n\\b main dev\n<再構成> git rebase -i \\b\n/<上へ> ?git.dat\n"
                   "/<強制> git push -f\n"_sj);
    }

    Ending run(const std::function<void(HeadlessConsole&)>& keys, bool parent_line_first = false) {
        HeadlessConsole console;
        mymouse_state_reset();
        Menu menu;
        const std::string path = dir.path("main.dat");
        std::strcpy(menu.content.data_file, path.c_str());
        std::strcpy(menu.options.command_line_file, path.c_str());
        std::strcpy(menu.options.chain_dir, (dir.dir() + "/").c_str());
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
        menu.options.parent_line_first = parent_line_first ? 1 : 0;
        EXPECT_EQ(read_data(menu.content, menu.options, menu.content.data_file), DataFile::loaded);
        keys(console);
        Ending ending;
        StdoutCapture capture;
        try {
            main_loop(menu);
        } catch (const ProgramExit& exit) {
            ending.status = exit.status;
        }
        ending.out = capture.take();
        ending.data_file = menu.content.data_file;
        return ending;
    }

    ScratchDir dir;
};

// The search's first screen, and the tree read beside it: the keys after it find the tree there.
void open_search(HeadlessConsole& console) {
    console.keys("/").then([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
}

TEST_F(ChainedSearchTest, AMatchTwoFilesDownGivesWhatChoosingByHandGives) {
    struct Case {
        const char* name;
        std::function<void(HeadlessConsole&)> keys;
    };
    // Each ends in the dialog of deep.dat's set: one step down and Enter take "dev".
    const auto dialog = [](HeadlessConsole& c) { c.scan(kScanDown).key(kKeyEnter); };
    const Case cases[] = {
        {"by hand",
         [&](HeadlessConsole& c) {
             c.key(kKeyEnter).scan(kScanDown).key(kKeyEnter).key(kKeyEnter);
             dialog(c);
         }},
        {"by the search",
         [&](HeadlessConsole& c) {
             open_search(c);
             c.keys("rebase").scan(kScanRight).scan(kScanRight).key(kKeyEnter);
             dialog(c);
         }},
        {"by the search, the text typed before the tree came",
         [&](HeadlessConsole& c) {
             c.keys("/rebase").then(
                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
             c.scan(kScanRight).scan(kScanRight).key(kKeyEnter);
             dialog(c);
         }},
    };
    for (const Case& c : cases) {
        const Ending ending = run(c.keys);
        EXPECT_EQ(ending.status, 1) << c.name;
        EXPECT_EQ(ending.out, "0/1  git rebase -i dev  --verbose\n\n") << c.name;
        EXPECT_EQ(ending.data_file, dir.path("deep.dat")) << c.name;
    }
}

// The bar in a chained menu's rows is the menu's bar: its colour as a background, on one row.
TEST_F(ChainedSearchTest, TheBarInAChainedMenusRowsIsTheMenusBar) {
    int lit_rows = -1;
    run([&](HeadlessConsole& c) {
        open_search(c);
        c.keys("rebase").scan(kScanRight).then([&] {
            lit_rows = 0;
            for (int y = 2; y < 25; ++y)
                if (c.colour_at(kChildColumn, y) == bar_attribute(Options{}.highlight_colour))
                    ++lit_rows;
        });
        c.key(kKeyEsc).key(kKeyEsc);
    });
    EXPECT_EQ(lit_rows, 1);
}

// What a word found in a chained menu's label is marked there too, as in the menu's own rows.
TEST_F(ChainedSearchTest, AChainedMenusLabelsHaveTheirMatchMarked) {
    const int low = Options{}.low_colour;
    int bracket = -1, found = -1;
    run([&](HeadlessConsole& c) {
        open_search(c);
        // Only git.dat's <履歴> holds it: the bar goes to parent 1, which shows git.dat's rows.
        c.keys("履歴"_sj).then([&] {
            bracket = c.colour_at(kChildColumn + 5, 2);
            found = c.colour_at(kChildColumn + 6, 2);
        });
        c.key(kKeyEsc).key(kKeyEsc);
    });
    EXPECT_EQ(bracket, low);
    EXPECT_EQ(found, marked_colour(low));
}

// A file changed after the search read it: where its item is no longer what the search showed,
// the chained menu is on the screen and the user chooses there.
TEST_F(ChainedSearchTest, AFileChangedSinceTheSearchLeavesTheChoiceToTheUser) {
    const std::string deep = dir.path("deep.dat");
    const Ending ending = run([&](HeadlessConsole& c) {
        open_search(c);
        c.keys("rebase").scan(kScanRight).scan(kScanRight).then([&] {
            write_file(deep, "<別物> echo other\n<再構成> git rebase -i\n"_sj);
        });
        c.key(kKeyEnter).keys("02");
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(ending.out, "0/2  git rebase -i  \n");
    EXPECT_EQ(ending.data_file, deep);
}

// With a chained file open in the right column, a click on an item of the menu chooses that
// item, not the open file's: here parent 3, which chains to git.dat, whose menu then comes up
// for the user (03 goes back, 02 chooses ls).
TEST_F(ChainedSearchTest, AClickOnTheMenusOwnItemChoosesIt) {
    const Ending ending = run([](HeadlessConsole& c) {
        c.with_mouse();
        c.reports_cells = true;
        open_search(c);
        c.scan(kScanRight).move_to(3, 4).click(1).keys("03").keys("02");
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(ending.out, "0/2  ls -la  \n");
    EXPECT_EQ(ending.data_file, dir.path("main.dat"));
}

// Option w puts the chained file's parent line first, and its marker asks in the dialog.
TEST_F(ChainedSearchTest, OptionWTakesTheParentOfTheChainedFile) {
    const auto dialog = [](HeadlessConsole& c) { c.key(kKeyEnter); };
    const Ending by_hand = run(
        [&](HeadlessConsole& c) {
            c.key(kKeyEnter).scan(kScanDown).key(kKeyEnter).scan(kScanRight).scan(kScanDown);
            c.key(kKeyEnter);
            dialog(c);
        },
        true);
    const Ending found = run(
        [&](HeadlessConsole& c) {
            open_search(c);
            c.keys("push").scan(kScanRight).scan(kScanRight).scan(kScanDown).key(kKeyEnter);
            dialog(c);
        },
        true);
    EXPECT_EQ(by_hand.status, 32);
    EXPECT_EQ(found.status, by_hand.status);
    EXPECT_EQ(found.out, by_hand.out);
    EXPECT_EQ(found.out, "1/2  git rebase -i main <強制> git push -f  --verbose\n\n"_sj);
}

TEST_F(ChainedSearchTest, EscGivesTheMenuBackAndAChoiceThereIsTheUsersOwn) {
    const Ending ending = run([](HeadlessConsole& c) {
        c.scan(kScanDown);
        open_search(c);
        c.keys("rebase").scan(kScanRight).scan(kScanRight).key(kKeyEsc).key(kKeyEnter);
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(ending.out, "0/2  ls -la  \n");
    EXPECT_EQ(ending.data_file, dir.path("main.dat"));
}

}  // namespace
