// The output line: prefix, option w, child "/", the first bracketed text, suffix, markers.
#include "output/out_s.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "menu/read_data.h"
#include "output/output_fixture.h"
#include "support/two_encodings.h"
#include "support/utf8_text.h"

namespace {

class OutputTest : public testing::Test {
  protected:
    OutputTest() { std::strcpy(menu.content.suffix_line, " "); }

    // The line main_loop hands to out_s, holding the prefix for entry b of list a.
    std::string& prefixed(int a, int b) {
        ret_s = std::to_string(a) + "/" + std::to_string(b) + " ";
        return ret_s;
    }

    // The file loaded as start-up loads it: out_s reads only what the loader saw.
    void load(const LinesFile& file) {
        std::strcpy(menu.content.data_file, file.path.c_str());
        clear_for_reload(menu.content, menu.options);
        ASSERT_EQ(read_data(menu.content, menu.options, menu.content.data_file), DataFile::loaded);
    }

    // The line out_s writes for entry b of list a.
    std::string output(const std::string& fn, int a, int b) {
        StdoutCapture capture;
        EXPECT_EQ(out_s(menu, fn.c_str(), a, b, prefixed(a, b)), Output::written);
        return capture.take();
    }

    Menu menu;
    ScratchDir dir;
    HeadlessConsole console;
    std::string ret_s;
};

TEST_F(OutputTest, BuildsTheLineFromPrefixEntryAndSuffix) {
    LinesFile file(dir, {"p1 echo one\n", "/c1 run c1\n", "/c2 run <in> c2\n", "<p2> show two\n",
                         "/<c> x\n", "p3 sort <in.txt >out.txt\n", "p4 last"});
    load(file);
    struct Case {
        int parent_line_first, a, b;
        const char* suffix_line;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 1, " ", "0/1 p1 echo one  \n"},
        {0, 1, 2, " ", "1/2 c2 run  c2  \n"},                 // the child's "/" goes
        {1, 1, 1, " ", "1/1 p1 echo one c1 run c1  \n"},      // option w: the parent first
        {1, 0, 1, " ", "0/1 p1 echo one  \n"},                // a parent is written once
        {0, 0, 2, " ", "0/2  show two  \n"},                  // a bracketed label goes
        {1, 2, 1, " ", "2/1  show two <c> x  \n"},            // only the first brackets go
        {0, 0, 3, " ", "0/3 p3 sort out.txt  \n"},            // redirections look alike
        {0, 0, 4, " ", "0/4 p4 last  \n"},                    // the last line has no line end
        {0, 0, 1, "| more\n", "0/1 p1 echo one | more\n\n"},  // a suffix keeps its line end
    };
    for (const Case& c : cases) {
        menu.options.parent_line_first = c.parent_line_first;
        std::strcpy(menu.content.suffix_line, c.suffix_line);
        EXPECT_EQ(output(file.path, c.a, c.b), c.expected)
            << c.parent_line_first << " " << c.a << "/" << c.b;
    }
    // A "//" under parent 1 gives it a copy of itself: a child whose line is a parent's.
    LinesFile copy(dir, {"p1 echo one\n", "//\n"}, "copy.dat");
    load(copy);
    menu.options.parent_line_first = 0;
    EXPECT_EQ(output(copy.path, 1, 1), "1/1 p1 echo one  \n");
    EXPECT_EQ(console.cursor_type(), 1);
    EXPECT_EQ(console.row_text(1), "");
}

TEST_F(OutputTest, DialogShowsTheLineAroundTheMarkerAndTheChoices) {
    LinesFile file(dir, {"p1 copy \\a x\n"});
    load(file);
    add_set(menu.content, "\\a", {"A", "BB", "C"});
    console.scan(kScanDown);  // then the script runs dry inside the dialog
    EXPECT_THROW(out_s(menu, file.path.c_str(), 0, 1, prefixed(0, 1)), ScriptRanDry);

    EXPECT_EQ(console.row_text(1), "**\\文字の変換**"_sj);
    EXPECT_EQ(console.row_text(2), "  --0/1 p1 copy  ＊  x   --"_sj);
    EXPECT_EQ(console.colour_at(1, 1), menu.options.normal_colour);
    EXPECT_EQ(console.colour_at(2, 2), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(18, 2), menu.options.highlight_colour);  // the "＊"
    EXPECT_EQ(console.colour_at(21, 2), menu.options.low_colour);
    EXPECT_EQ(console.row_text(5), "");
    EXPECT_EQ(console.row_text(6), " : A");
    EXPECT_EQ(console.row_text(7), " : BB");
    EXPECT_EQ(console.row_text(8), " : C");
    EXPECT_EQ(console.colour_at(2, 6), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(2, 7), bar_attribute(menu.options.highlight_colour));
    EXPECT_EQ(console.cursor_type(), 0);
}

TEST_F(OutputTest, SeveralMarkersAndSetsAreAskedForInOrder) {
    LinesFile file(dir, {"p1 \\a-\\b-\\a\n"});
    load(file);
    add_set(menu.content, "\\a", {"x", "y"});
    add_set(menu.content, "\\b", {"m", "n"});
    // The second dialog shows the first choice already in place.
    console.key(kKeyEnter);
    EXPECT_THROW(out_s(menu, file.path.c_str(), 0, 1, prefixed(0, 1)), ScriptRanDry);
    EXPECT_EQ(console.row_text(2), "  --0/1 p1 x-\\b- ＊    --"_sj);

    console.key(kKeyEnter).scan(kScanDown).key(kKeyEnter).scan(kScanDown).key(kKeyEnter);
    EXPECT_EQ(output(file.path, 0, 1), "0/1 p1 x-n-y  \n");
    EXPECT_TRUE(console.script_done());
}

TEST_F(OutputTest, MarkersStandOnlyWhereACharacterBegins) {
    // 表 and ソ end in the byte 5Ch: "表a" holds no marker.
    LinesFile file(dir, {"p1 表a ソa \\a\n"_sj});
    load(file);
    add_set(menu.content, "\\a", {"Z"});
    console.key(kKeyEnter);
    EXPECT_EQ(output(file.path, 0, 1), "0/1 p1 表a ソa Z  \n"_sj);
}

TEST_F(OutputTest, ChoicesAreNotAskedForAgainButLaterSetsSeeThem) {
    LinesFile file(dir, {"p1 \\a \\b\n"});
    load(file);
    add_set(menu.content, "\\a", {"\\a\\a"});
    add_set(menu.content, "\\b", {"\\b<\\a>"});
    console.key(kKeyEnter).key(kKeyEnter);  // one dialog for each marker of the line
    EXPECT_EQ(output(file.path, 0, 1), "0/1 p1 \\a\\a \\b<\\a>  \n");

    // Each choice can hold the markers of the next set: five of them in ten bytes.
    LinesFile grow(dir, {"p1 \\a\n"}, "grow.dat");
    load(grow);
    add_set(menu.content, "\\a", {"\\b\\b\\b\\b\\b"});
    add_set(menu.content, "\\b", {"\\c\\c\\c\\c\\c"});
    add_set(menu.content, "\\c", {"0123456789"});
    for (int k = 0; k < 1 + 5 + 25; ++k) console.key(kKeyEnter);
    std::string digits;
    for (int k = 0; k < 25; ++k) digits += "0123456789";
    EXPECT_EQ(output(grow.path, 0, 1), "0/1 p1 " + digits + "  \n");
    EXPECT_TRUE(console.script_done());
}

TEST_F(OutputTest, SetsWithoutMarkerOrChoicesAreLeftAlone) {
    LinesFile file(dir, {"p1 \\c go\n"});
    load(file);
    add_set(menu.content, "", {"Q"});  // an empty marker would be found everywhere
    add_set(menu.content, "\\c", {});  // nothing to offer
    EXPECT_EQ(output(file.path, 0, 1), "0/1 p1 \\c go  \n");  // and no dialog
}

TEST_F(OutputTest, AMarkerOfOneByteTakesWholeCharactersAndStopsAtTheEnd) {
    LinesFile file(dir, {"p1 \\表x\n"_sj});
    load(file);
    add_set(menu.content, "\\", {"R"});
    std::strcpy(menu.content.suffix_line, "end\\");
    console.key(kKeyEnter).key(kKeyEnter);
    EXPECT_EQ(output(file.path, 0, 1), "0/1 p1 Rx endR\n");
}

TEST_F(OutputTest, TheLongestLineIsNeverCut) {
    // A parent line longer than the loader's pieces whose second piece is a child of the longest
    // piece, the longest suffix, and a substitution that turns every two bytes of the suffix into
    // ten.
    std::vector<std::string> lines;
    for (int p = 1; p < 28; ++p) lines.push_back("p" + std::to_string(p) + "\n");
    lines.push_back(std::string(1023, 'P') + "/" + std::string(1022, 'C') + "\n");
    LinesFile file(dir, lines);
    menu.options.entry_limit = menu.options.list_limit = 30;
    load(file);
    ASSERT_EQ(menu.content.entry_count[28], 1);
    menu.options.parent_line_first = 1;
    std::string suffix;
    for (int k = 0; k < 255; ++k) suffix += "\\a";
    std::strcpy(menu.content.suffix_line, (suffix + "S").c_str());
    add_set(menu.content, "\\a", {"0123456789"});
    for (int k = 0; k < 255; ++k) console.key(kKeyEnter);

    std::string expected = "28/1 " + std::string(1023, 'P') + " " + std::string(1022, 'C') + " ";
    for (int k = 0; k < 255; ++k) expected += "0123456789";
    EXPECT_EQ(output(file.path, 28, 1), expected + "S\n");
}

// A suffix as long as an item's line reaches the shell whole: the command it ends is not cut
// into another.
TEST_F(OutputTest, ALongSuffixIsWrittenWhole) {
    const std::string suffix = "| tee -a /var/log/" + std::string(1002, 'p');
    LinesFile file(dir, {"!" + suffix + "\n", "item run\n"});
    load(file);
    EXPECT_EQ(output(file.path, 0, 1), "0/1 item run " + suffix + "\n\n");
}

// The same menu in either encoding gives the same line, in the file's encoding: the line, the
// choices and the suffix are the file's own bytes.
TEST_F(OutputTest, TheSameMenuInBothEncodingsGivesTheSameLine) {
    const std::string file =
        "!| 表示 \\n\n\\n 一 二 ｶﾅ\n\\表 ソ 表\n<ファイル> ls \\n -la 表a\n/子 echo <子> \\表\\n\n"_sj
        "親 cat "_sj +
        std::string(1014, 'x') + "表表\n"_sj;
    struct Case {
        const char* name;
        int parent_line_first, a, b;
        std::string keys;
        std::string expected;
    };
    const std::string down("\0\x50", 2);
    const Case cases[] = {
        {"brackets go, a marker's choice from the dialog", 0, 0, 1, "\r" + down + "\r",
         "0/1  ls 一 -la 表a | 表示 二\n\n"_sj},
        {"option w, a child, a kanji marker", 1, 1, 1, "\r\r\r\r",
         "1/1  ls 一 -la 表a 子 echo <子> ソ一 | 表示 一\n\n"_sj},
        {"a line in pieces of 1023 bytes", 0, 0, 2, "\r",
         "0/2 親 cat "_sj + std::string(1014, 'x') + "表 | 表示 一\n\n"_sj},
    };
    for (FileForm form : kFileForms) {
        SCOPED_TRACE(form_name(form));
        write_file(dir.path("menu.dat"), in_form(file, form));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            menu = Menu{};
            menu.options.parent_line_first = c.parent_line_first;
            std::strcpy(menu.content.data_file, dir.path("menu.dat").c_str());
            read_data(menu.content, menu.options, menu.content.data_file);
            console.keys(c.keys);
            const std::string line = output(menu.content.data_file, c.a, c.b);
            EXPECT_EQ(line, form == FileForm::shift_jis ? c.expected : to_utf8(c.expected));
            EXPECT_TRUE(console.script_done());
        }
    }
}

// What only UTF-8 has: characters that Shift-JIS lacks go out as the file holds them; the
// dialog shows their marks.
TEST_F(OutputTest, AUtf8LineKeepsWhatShiftJisLacks) {
    const std::string file = "\\e 😀 é\ncafé \\e\u202E x\n";
    write_file(dir.path("menu.dat"), file);
    std::strcpy(menu.content.data_file, dir.path("menu.dat").c_str());
    read_data(menu.content, menu.options, menu.content.data_file);
    EXPECT_THROW(output(menu.content.data_file, 0, 1), ScriptRanDry);
    EXPECT_EQ(console.row_text(2), "  --0/1 caf?  ＊ ? x   --"_sj);
    EXPECT_EQ(console.row_text(6), " : 〓"_sj);
    EXPECT_EQ(console.row_text(7), " : ?");
    console.scan(kScanDown).key(kKeyEnter);
    const std::string expected = "0/1 café é\u202E x  \n";
    EXPECT_EQ(output(menu.content.data_file, 0, 1), expected);
}

// Nothing is shown or written for a file that no longer holds the lines the menu shows.
TEST_F(OutputTest, ADataFileChangedSinceTheLoadGivesNoLine) {
    LinesFile file(dir, {"p1 echo one\n", "p2 echo two\n"});
    for (const char* now :
         std::initializer_list<const char*>{"p1 echo one\np2 echo TWO\n", "", nullptr}) {
        load(file);
        if (now) {
            write_file(file.path, now);
        } else {
            std::remove(file.path.c_str());
        }
        StdoutCapture capture;
        EXPECT_EQ(out_s(menu, file.path.c_str(), 0, 2, prefixed(0, 2)), Output::data_file_changed);
        EXPECT_EQ(capture.take(), "");
        write_file(file.path, "p1 echo one\np2 echo two\n");
    }
}

TEST_F(OutputTest, ALineThatCannotBeWrittenIsNoChoice) {
    LinesFile file(dir, {"p1 echo one\n"});
    load(file);
    prefixed(0, 1);
    std::fflush(stdout);
    int saved = ::dup(1);
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ::dup2(full, 1);
    const Output result = out_s(menu, file.path.c_str(), 0, 1, ret_s);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(full);
    std::clearerr(stdout);
    EXPECT_EQ(result, Output::write_failed);
}

}  // namespace
