#include "menu/read_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "charset/sjis_literal.h"
#include "console/dos_file.h"
#include "menu/file_text.h"
#include "menu/model.h"
#include "run/program_texts.h"
#include "support/test_support.h"
#include "support/two_encodings.h"

namespace {

// The model as text: line ends shown as "\n", positions after "@".
std::string shown(const char* text) {
    std::string out;
    for (; *text; ++text) out += *text == '\n' ? std::string("\\n") : std::string(1, *text);
    return out;
}

// Positions in the file loaded, told as offsets in the Shift-JIS text it was made from.
std::map<std::int32_t, std::int32_t> loaded_offsets;

std::string position(std::int32_t at) {
    auto found = loaded_offsets.find(at);
    return std::to_string(found == loaded_offsets.end() ? at : found->second);
}

// A text of the file loaded, in its Shift-JIS form.
std::string in_form_of_loaded(const Menu& menu, const std::string& text) {
    return shift_jis_text(text, menu.content.encoding);
}

// The suffix, kept as the file holds it.
std::string suffix_form(const Menu& menu) {
    return in_form_of_loaded(menu, menu.content.suffix_line);
}

std::string dump(const Menu& menu, int result) {
    std::string out = "r=" + std::to_string(result) +
                      " k=" + std::to_string(menu.options.no_parent_choice) + "\n";
    for (int t = 0; t < menu.content.title_count; ++t)
        out += "#" + shown(menu.content.title[t]) + "\n";
    for (int t = 0; t < menu.content.end_title_count; ++t)
        out += "$" + shown(menu.content.end_title[t]) + "\n";
    for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
        out += std::to_string(p) + " " + menu.content.item[0][p] + "@" +
               position(menu.content.line_pos[0][p]) + ":";
        for (int j = 1; j <= menu.content.entry_count[p]; ++j)
            out += " " + std::string(menu.content.item[p][j]) + "@" +
                   position(menu.content.line_pos[p][j]);
        out += "\n";
    }
    for (int s = 0; s < menu.content.set_count; ++s) {
        out += "set " + std::string(menu.content.set_words[s][0]);
        for (int k = 1; k <= menu.content.set_choices[s]; ++k)
            out += "|" + std::string(menu.content.set_words[s][k]);
        out += "\n";
    }
    for (int s = 0; s < menu.content.set_count; ++s)
        for (int k = 0; k <= menu.content.set_choices[s]; ++k)
            EXPECT_EQ(to_utf8(menu.content.set_words[s][k]),
                      menu.content.encoding == TextEncoding::utf8
                          ? menu.content.set_file_words[s][k]
                          : to_utf8(menu.content.set_file_words[s][k]));
    if (suffix_form(menu) != " ") out += "!" + shown(suffix_form(menu).c_str()) + "\n";
    return out;
}

// Loads `bytes` as a data file into a fresh model with option k set, so the dump shows
// whether the loader cleared it; the number of parent lines plus one, or -1 when the file
// could not be loaded.
int load(Menu& menu, const std::string& bytes, bool option_l = false,
         const char* title_replacement = "") {
    menu = Menu{};
    menu.options.no_parent_choice = 1;
    if (option_l) menu.options.entry_limit = menu.options.list_limit = 30;
    std::strcpy(menu.options.title_replacement, title_replacement);
    static ScratchDir dir;
    std::string path = dir.path("menu.dat");
    write_file(path, bytes);
    std::strcpy(menu.content.data_file, path.c_str());
    return read_data(menu.content, menu.options, menu.content.data_file) == DataFile::loaded
               ? menu.content.entry_count[0] + 1
               : -1;
}

std::string lines(const std::string& prefix, int from, int to, const std::string& end = "\r\n") {
    std::string out;
    for (int k = from; k <= to; ++k) out += prefix + std::to_string(k) + end;
    return out;
}

struct LoadCase {
    const char* name;
    std::string file;
    std::string expected;
    const char* title_replacement = "";
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class Loader : public testing::TestWithParam<LoadCase> {
  protected:
    Menu menu;
};

// The same model from the same text in either encoding.
TEST_P(Loader, BuildsTheModel) {
    const LoadCase& c = GetParam();
    for (FileForm form : kFileForms) {
        SCOPED_TRACE(form_name(form));
        loaded_offsets = shift_jis_offsets(c.file, form);
        int result = load(menu, in_form(c.file, form), false, c.title_replacement);
        EXPECT_EQ(dump(menu, result), c.expected);
    }
    loaded_offsets.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Loader,
    testing::Values(
        LoadCase{"EmptyFile", "", "r=1 k=0\n"},
        LoadCase{"TitlesAndParentsOnlyClearOptionK",
                 "#Main $menu\r\n$end $ stays\r\nls -l\r\ndf -h\r\n",
                 "r=3 k=0\n#Main menu\\n\n$end $ stays\\n\n1 ls@27:\n2 df@34:\n"},
        LoadCase{"OnlyTheFirstDollarIsReplaced", "#a$b$c\n", "r=1 k=0\n#aXYb$c\\n\n", "XY"},
        LoadCase{"ParentOnTheFirstLineAndChildrenWithPositions",
                 "edit vi x\r\n/one a\r\n/two\r\nsys\r\n/top\r\n",
                 "r=3 k=1\n1 edit@0: one@11 two@19\n2 sys@25: top@30\n"},
        LoadCase{"IgnoredLinesMoveThePositionOn", "\r\n comment\r\n\tcmd x\r\n/ empty label\r\n",
                 "r=2 k=1\n1 \tcmd@12: @20\n"},
        LoadCase{"CopyLineTakesThePreviousParentsChildren",
                 "a\n/a1\n/a2\nb\n//copy\n/b3\nc\n// first\n",
                 "r=4 k=1\n1 a@0: a1@2 a2@6\n2 b@10: a1@2 a2@6 b3@19\n3 c@23: a1@2 a2@6 b3@19\n"},
        LoadCase{"CopyLineUnderParentOneCopiesItself", "top x\n//\n", "r=2 k=1\n1 top@0: top@0\n"},
        LoadCase{"CopyLineAfterAChildIsAChild", "a\n/x\n//y z\n", "r=2 k=1\n1 a@0: x@2 /y@5\n"},
        LoadCase{"ChildLinesBeforeTheFirstParentAreIgnored", "/lost\n//copy\na\n",
                 "r=2 k=0\n1 a@13:\n"},
        LoadCase{"SubstitutionSets",
                 "\\f a  b\r\n\\g x \r\n\\nothing\r\n\\h 0123456789ABC short\r\n",
                 "r=1 k=0\nset \\f|a||b\nset \\g|x|\nset \\h|0123456789|short\n"},
        LoadCase{"SetsBeyondFiveAndChoicesBeyondFourteenAreDropped",
                 "\\1 a\n\\2 a\n\\3 a\n\\4 a\n\\5 " + lines("", 1, 15, " ") + "\n\\6 a\n",
                 "r=1 k=0\nset \\1|a\nset \\2|a\nset \\3|a\nset \\4|a\n"
                 "set \\5|1|2|3|4|5|6|7|8|9|10|11|12|13|14\n"},
        LoadCase{"TheLastSuffixLineWinsWithItsLineEnd", "!first\r\n!| tee log\r\n",
                 "r=1 k=0\n!| tee log\\n\n"},
        LoadCase{"ReadingEndsAtEndOfText",
                 "a\r\n/b\r\n\x1A"
                 "c\r\n/d\r\n",
                 "r=2 k=1\n1 a@0: b@3\n"},
        LoadCase{"AtMostThreeTitlesAndThreeEndTitles", "#1\n#2\n#3\n#4\n$1\n$2\n$3\n$4\n",
                 "r=1 k=0\n#1\\n\n#2\\n\n#3\\n\n$1\\n\n$2\\n\n$3\\n\n"},
        // 41 bytes of label, title text with its line end; a double-byte character is kept
        // whole or not at all.
        LoadCase{"LongTextsAreCutAtCharacterBoundaries",
                 "#" + std::string(39, 't') + "表示\n$"_sj + std::string(38, 'e') + "表\n"_sj +
                     std::string(40, 'p') + "表 x\n/"_sj + std::string(39, 'c') + "表 x\n"_sj,
                 "r=2 k=1\n#" + std::string(39, 't') + "\\n\n$" + std::string(38, 'e') +
                     "表\\n\n1 "_sj + std::string(40, 'p') + "@87: " + std::string(39, 'c') +
                     "表@132\n"_sj},
        // A line of 1023 bytes or more comes in pieces; each piece is a line of its own.
        LoadCase{"LongLinesComeInPieces", "#" + std::string(1022, 'x') + "next piece\n",
                 "r=2 k=0\n#" + std::string(41, 'x') + "\n1 next@1023:\n"},
        // Ignored lines are passed over without a copy: the same pieces and positions.
        LoadCase{"IgnoredLinesComeInPiecesToo", " " + std::string(1022, 'x') + "next piece\n",
                 "r=2 k=0\n1 next@1023:\n"},
        LoadCase{"AnIgnoredLineOfThePiecesSizeIsOnePiece",
                 " " + std::string(1021, 'x') + "\n" + " " + std::string(1020, 'x') + "\r\na\n",
                 "r=2 k=0\n1 a@2046:\n"},
        LoadCase{"TheKindOfALineIsItsFirstByteButCr",
                 std::string("\r\r x\n\r\n\0 y\n\r#t\n\rb\n", 17), "r=2 k=0\n#t\\n\n1 b@15:\n"},
        // Pieces measured in Shift-JIS form: 1023 bytes of it, whatever the encoding.
        LoadCase{"PiecesOfJapaneseText", "#" + std::string(1020, 'x') + "表next 表\n"_sj,
                 "r=2 k=0\n#" + std::string(41, 'x') + "\n1 next@1023:\n"},
        LoadCase{"JapaneseLabelsTitlesAndSets",
                 "#メニュー$\n$終わり\n\\x 選択 ｶﾅ\n!末尾 表\n<ファイル> ls\n/子 x\n"_sj,
                 "r=2 k=1\n#メニューR\\n\n$終わり\\n\n1 <ファイル>@39: 子@53\n"_sj
                 "set \\x|選択|ｶﾅ\n!末尾 表\\n\n"_sj,
                 "R"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// Ignored lines passed over in the read buffer and across its end (ASCII: either encoding).
TEST(LoaderBuffer, IgnoredLinesAcrossTheReadBufferKeepThePositions) {
    Menu menu;
    const int result =
        load(menu, lines(" comment ", 1, 30000) + "a\r\n" + lines(" ", 1, 30000) + "/b\r\n");
    EXPECT_EQ(dump(menu, result), "r=2 k=1\n1 a@468894: b@697791\n");
}

// Runs of ignored lines are passed over many bytes at a time: the first line kept behind one is
// found at its position wherever it lies, and an ignored line too long for a piece still comes
// in pieces, its second one a line of its own.
TEST(LoaderBuffer, TheFirstLineKeptBehindIgnoredLinesIsFoundWhereverItLies) {
    Menu menu;
    const std::string run = " c\n\n" + std::string(1, '\0') + " x\n" + std::string(70, ' ') + "\n";
    for (std::size_t pad = 0; pad < 130; ++pad) {
        SCOPED_TRACE(pad);
        const std::string before = run + " " + std::string(pad, 'x') + "\n\r \r\n";
        const std::size_t parent_at = before.size();
        const std::size_t child_at = parent_at + 2 + run.size();
        EXPECT_EQ(
            dump(menu, load(menu, before + "a\n" + run + "/b\n")),
            "r=2 k=1\n1 a@" + std::to_string(parent_at) + ": b@" + std::to_string(child_at) + "\n");
    }
    const std::string comments = lines(" c", 1, 40, "\n");
    EXPECT_EQ(dump(menu, load(menu, comments + " " + std::string(1021, 'x') + "\na\n")),
              "r=2 k=0\n1 a@" + std::to_string(comments.size() + 1023) + ":\n");
    EXPECT_EQ(dump(menu, load(menu, comments + " " + std::string(1023, 'x') + "\n")),
              "r=2 k=0\n1 x@" + std::to_string(comments.size() + 1023) + ":\n");
}

// What only UTF-8 has.
TEST(LoaderUtf8, TheBomBelongsToNoLineAndPiecesKeepCharactersWhole) {
    Menu menu;
    const std::string bom(kUtf8Bom);
    struct Case {
        const char* name;
        std::string file;
        std::string expected;
    };
    const Case cases[] = {
        {"a title right behind it", bom + "#top\nls\n", "r=2 k=0\n#top\\n\n1 ls@8:\n"},
        {"a parent right behind it", bom + "ls -l\n/c\n", "r=2 k=1\n1 ls@3: c@9\n"},
        {"a comment right behind it", bom + " x\nls\n", "r=2 k=0\n1 ls@6:\n"},
        {"a piece never ends inside a character", "#" + std::string(1021, 'x') + "表next\n",
         "r=2 k=0\n#" + std::string(41, 'x') + "\n1 表next@1022:\n"_sj},
        {"a BOM inside the file is a character", "ls\n" + bom + "x\n" + "表\n",
         "r=4 k=0\n1 ls@0:\n2 ?x@3:\n3 表@8:\n"_sj},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = load(menu, c.file);
        EXPECT_EQ(menu.content.encoding, TextEncoding::utf8);
        EXPECT_EQ(dump(menu, result), c.expected);
    }
}

TEST(LoaderUtf8, CharactersShiftJisLacksAreMarksThatCountTheirWidth) {
    Menu menu;
    // 18 emoji are 36 bytes of form: the 41-byte label has room for "表é表" behind them, and
    // the "é" and the "表" after them stay out.
    std::string emoji;
    for (int k = 0; k < 18; ++k) emoji += "😀";
    load(menu, "#é\u202Eabc😀\n" + emoji + "表é表é表 x\n\\x 😀 é\n");
    EXPECT_STREQ(menu.content.title[0], "??abc〓\n"_sj);
    std::string marks;
    for (int k = 0; k < 18; ++k) marks += "〓"_sj;
    EXPECT_EQ(std::string(menu.content.item[0][1]), marks + "表?表"_sj);
    EXPECT_STREQ(menu.content.set_words[0][1], "〓"_sj);
    EXPECT_STREQ(menu.content.set_words[0][2], "?");
    // The output inserts what the file holds.
    EXPECT_STREQ(menu.content.set_file_words[0][1], "😀");
    EXPECT_STREQ(menu.content.set_file_words[0][2], "é");
}

TEST(LoaderUtf8, EachLoadDecidesAnew) {
    Menu menu;
    load(menu, "表 x\n");
    EXPECT_EQ(menu.content.encoding, TextEncoding::utf8);
    ScratchDir dir;
    std::string other = dir.path("sjis.dat");
    write_file(other, "表 x\n"_sj);
    clear_for_reload(menu.content, menu.options);
    read_data(menu.content, menu.options, other.c_str());
    EXPECT_EQ(menu.content.encoding, TextEncoding::shift_jis);
    EXPECT_STREQ(menu.content.item[0][1], "表"_sj);
}

TEST(LoaderLimits, TwentyParentsAtMostAndNothingReadAfterTheTwentieth) {
    Menu menu;
    std::string file = "#top\r\n" + lines("p", 1, 19) + "p20\r\n/child\r\n$end\r\n!suffix\r\n" +
                       lines("p", 21, 25);
    EXPECT_EQ(load(menu, file), 21);
    EXPECT_EQ(menu.content.entry_count[0], 20);
    EXPECT_STREQ(menu.content.item[0][20], "p20");
    EXPECT_EQ(menu.content.entry_count[20], 0);
    EXPECT_EQ(menu.content.end_title_count, 0);
    EXPECT_STREQ(menu.content.suffix_line, " ");
    EXPECT_EQ(menu.options.no_parent_choice, 0);
}

// The suffix goes into every output line the shell runs: it is kept as whole as an item's line,
// and one longer than that comes in pieces like any line, with a note for the first screen.
TEST(LoaderLimits, TheSuffixIsKeptAsWholeAsAnItemsLine) {
    struct Case {
        std::string suffix;  // after the "!", without the line end
        std::string kept;
        bool note;
    };
    const Case cases[] = {
        {"| tee -a /var/log/" + std::string(1002, 'p'),
         "| tee -a /var/log/" + std::string(1002, 'p') + "\n", false},
        {std::string(1021, 's'), std::string(1021, 's') + "\n", false},
        // A piece that only its line end follows is the whole line.
        {std::string(1022, 's'), std::string(1022, 's'), false},
        {std::string(1023, 's'), std::string(1022, 's'), true},
        {std::string(1022, 's') + "| rm -rf x", std::string(1022, 's'), true},
        // The same limit in the Shift-JIS form of a UTF-8 file: 511 characters of two bytes.
        {"表"_sj + std::string(1019, 'u'), "表"_sj + std::string(1019, 'u') + "\n", false},
    };
    for (const Case& c : cases) {
        for (FileForm form : {FileForm::shift_jis, FileForm::utf8}) {
            SCOPED_TRACE(c.suffix.substr(0, 20) + " " + std::to_string(c.suffix.size()));
            Menu menu;
            load(menu, in_form("a\r\n!"_sj + c.suffix + "\r\nb\r\n", form));
            EXPECT_EQ(suffix_form(menu), c.kept);
            EXPECT_EQ(menu.content.suffix_note, c.note);
        }
    }
    Menu menu;
    load(menu, "!" + std::string(1030, 's') + "\n!short\n");
    EXPECT_STREQ(menu.content.suffix_line, "short\n");
    EXPECT_FALSE(menu.content.suffix_note);  // a later suffix line replaces the long one
}

TEST(LoaderLimits, ChildrenBeyondTheTwentiethAreSkippedAndReadingGoesOn) {
    Menu menu;
    EXPECT_EQ(load(menu, "a\r\n" + lines("/c", 1, 22) + "b\r\n/d\r\n"), 3);
    EXPECT_EQ(menu.content.entry_count[1], 20);
    EXPECT_STREQ(menu.content.item[1][20], "c20");
    EXPECT_EQ(menu.content.entry_count[2], 1);
    EXPECT_STREQ(menu.content.item[2][1], "d");
    EXPECT_EQ(menu.content.most_children, 20);
}

TEST(LoaderLimits, OptionLAllowsTwentyNineOfEach) {
    Menu menu;
    std::string file = "a\n" + lines("/c", 1, 30, "\n") + lines("p", 2, 28, "\n") + "p29\n/x\n";
    EXPECT_EQ(load(menu, file, true), 30);
    EXPECT_EQ(menu.content.entry_count[0], 29);
    EXPECT_EQ(menu.content.entry_count[1], 29);
    EXPECT_STREQ(menu.content.item[1][29], "c29");
    EXPECT_STREQ(menu.content.item[0][29], "p29");
    EXPECT_EQ(menu.content.entry_count[29], 0);
}

// What the limits leave out is counted, for the first screen to say: parents behind the last
// list, the children of these and of the last parent, children beyond the last entry.
TEST(LoaderLimits, CountsTheItemsLeftOut) {
    struct Case {
        const char* name;
        std::string file;
        bool option_l;
        int left_out;
    };
    const Case cases[] = {
        {"parents and a child behind the twentieth",
         lines("p", 1, 20) + "/child\r\n$end\r\n!suffix\r\n" + lines("p", 21, 25), false, 6},
        {"children beyond the twentieth", "a\r\n" + lines("/c", 1, 22) + "b\r\n/d\r\n", false, 2},
        {"with option l", "a\n" + lines("/c", 1, 30, "\n") + lines("p", 2, 29, "\n") + "/x\n", true,
         2},
        {"copies, comments and blank lines are no items",
         lines("p", 1, 20) + "//\r\n a comment\r\n\r\n#title\r\n\\x a b\r\n", false, 0},
        {"a menu that fits", "a\r\n/b\r\n", false, 0},
    };
    for (const Case& c : cases) {
        Menu menu;
        load(menu, c.file, c.option_l);
        EXPECT_EQ(menu.content.dropped_items, c.left_out) << c.name;
    }
}

TEST(LoaderReload, AddsToTheClearedCountsAndNeverLowersMaxI) {
    Menu menu;
    EXPECT_EQ(load(menu, "#t\na\n" + lines("/c", 1, 12, "\n") + "b\n"), 3);
    EXPECT_EQ(menu.content.most_children, 12);
    ScratchDir dir;
    std::string smaller = dir.path("small.dat");
    write_file(smaller, "x\n/1\n/2\n/3\n");
    clear_for_reload(menu.content, menu.options);
    EXPECT_EQ(read_data(menu.content, menu.options, smaller.c_str()), DataFile::loaded);
    EXPECT_EQ(menu.content.entry_count[0], 1);
    EXPECT_EQ(menu.content.entry_count[2], 0);
    EXPECT_EQ(menu.content.title_count, 0);
    EXPECT_EQ(menu.content.most_children, 12);
}

// The child column is cleared down to most_children: a copied list counts like stored children, or
// the row of parent 1's copy of itself would stay on the screen under a childless parent.
TEST(LoaderReload, CopiedChildrenCountForMaxI) {
    Menu menu;
    load(menu, "top x\n//\nnext\n");
    EXPECT_EQ(menu.content.entry_count[1], 1);
    EXPECT_EQ(menu.content.most_children, 1);
}

TEST(LoaderFailure, AMissingFileIsReportedAndEmptiesOnlyTheSetsAndSuffix) {
    Menu menu;
    // On standard error, which the menu holds back while it runs: standard output carries only
    // a chosen line. The path goes out as the host gives it (日本 in UTF-8 here).
    for (const char* path : {"/nonexistent/menu.dat", "/nonexistent/\xE6\x97\xA5\xE6\x9C\xAC"}) {
        load(menu, "\\m a b\n!suffix\na\n/b\n");
        clear_for_reload(menu.content, menu.options);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_data(menu.content, menu.options, path), DataFile::missing);
        std::fflush(stdout);
        std::fflush(stderr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "zel: " + std::string(path) + ": そのようなファイルやディレクトリはありません\n");
        EXPECT_EQ(menu.content.set_count, 0);
        EXPECT_STREQ(menu.content.set_words[0][0], "");
        EXPECT_EQ(menu.content.set_choices[0], 0);
        EXPECT_STREQ(menu.content.suffix_line, " ");
        EXPECT_EQ(menu.options.no_parent_choice, 1);
        EXPECT_EQ(menu.content.entry_count[0], 0);
    }
}

}  // namespace

namespace {

// The example in Shift-JIS (CR LF) and the same menu in UTF-8 (LF).
const char* const kExamples[] = {ZEL_SOURCE_DIR "/examples/menu.dat",
                                 ZEL_SOURCE_DIR "/examples/menu-utf8.dat"};
// The starter menu for use from a shell; menu.dat keeps the DOS form of labelled parents.
const char* const kStarterMenu = ZEL_SOURCE_DIR "/examples/menu-utf8.dat";

TEST(ExampleMenu, HoldsEveryKindOfLine) {
    Menu menu;
    for (const char* example : kExamples) {
        SCOPED_TRACE(example);
        menu = Menu{};
        EXPECT_EQ(read_data(menu.content, menu.options, example), DataFile::loaded);
        EXPECT_EQ(menu.content.entry_count[0], 6);
        EXPECT_EQ(dump(menu, 7).substr(0, dump(menu, 7).find("1 ")),
                  "r=7 k=0\n#  よく使うコマンド \\n\n#  ================\\n\n$\\n\n"_sj
                  "$  Enter で決定\\n\n$  Ctrl-C でやめる\\n\n"_sj);
        const bool starter = std::strcmp(example, kStarterMenu) == 0;
        const char* dos_parents[] = {"<ファイル>"_sj, "<移動>"_sj,     "git",
                                     "<プロセス>"_sj, "<システム>"_sj, "<ネットワーク>"_sj};
        const char* starter_parents[] = {"ls", "cd", "git", "ps", "uptime", "ip"};
        for (int p = 1; p <= 6; ++p)
            EXPECT_STREQ(menu.content.item[0][p], (starter ? starter_parents : dos_parents)[p - 1]);
        // The copy line gives the system menu the process views first.
        ASSERT_EQ(menu.content.entry_count[5], 6);
        EXPECT_EQ(menu.content.line_pos[5][1], menu.content.line_pos[4][1]);
        EXPECT_STREQ(menu.content.item[5][4], "<メモリ>"_sj);
        ASSERT_EQ(menu.content.set_count, 1);
        EXPECT_STREQ(menu.content.set_words[0][0], "\\N");
        EXPECT_EQ(menu.content.set_choices[0], 4);
        EXPECT_STREQ(menu.content.suffix_line, starter ? " " : "# zel\n");
    }
}

// The text after the first bracketed one is gone, as the output line has it.
std::string without_first_bracket(std::string line) {
    const std::size_t open = line.find('<');
    const std::size_t close = open == std::string::npos ? open : line.find('>', open);
    if (close != std::string::npos) line.erase(open, close - open + 1);
    return line;
}

// What a shell makes of the example's output lines: no "#" that would turn the rest of a
// command line into a comment when Alt-z puts the line in the middle of one, and with option w
// (the parent's line, then the child's) no "<" or ">" that would redirect, since the child's
// label is the one bracketed text that goes.
TEST(ExampleMenu, ItsOutputLinesCommentNothingOutAndRedirectNothingWithOptionW) {
    Menu menu;
    ASSERT_EQ(read_data(menu.content, menu.options, kStarterMenu), DataFile::loaded);
    ASSERT_EQ(menu.content.entry_count[0], 6);
    TextFile in;
    ASSERT_TRUE(in.open(kStarterMenu, "rt"));
    char line[kLineSize];
    auto read_at = [&](int lev, int i) {
        EXPECT_TRUE(in.setpos(menu.content.line_pos[lev][i]) && in.gets(line, sizeof line));
        std::string text = in_form_of_loaded(menu, line);
        return text.substr(0, text.find_last_not_of("\r\n") + 1);
    };
    for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
        const std::string parent = read_at(0, p);
        EXPECT_EQ(without_first_bracket(parent).find('#'), std::string::npos) << parent;
        for (int j = 1; j <= menu.content.entry_count[p]; ++j) {
            const std::string child = read_at(p, j).substr(1);
            EXPECT_EQ(without_first_bracket(child).find('#'), std::string::npos) << child;
            const std::string with_w = without_first_bracket(parent + " " + child);
            EXPECT_EQ(with_w.find_first_of("<>#"), std::string::npos) << with_w;
        }
    }
}

// What the output and the editing commands rely on: the line read back at an entry's position
// is the entry's own line.
TEST(ExampleMenu, EveryPositionReadsBackTheEntrysLine) {
    Menu menu;
    for (const char* example : kExamples) {
        SCOPED_TRACE(example);
        menu = Menu{};
        ASSERT_EQ(read_data(menu.content, menu.options, example), DataFile::loaded);
        ASSERT_EQ(menu.content.entry_count[0], 6);
        TextFile in;
        ASSERT_TRUE(in.open(example, "rt"));
        char line[kLineSize];
        for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
            ASSERT_TRUE(in.setpos(menu.content.line_pos[0][p]) && in.gets(line, sizeof line));
            const std::string parent = in_form_of_loaded(menu, line);
            const std::string label = menu.content.item[0][p];
            EXPECT_EQ(parent.rfind(label, 0), 0u) << line;
            EXPECT_TRUE(parent[label.size()] == ' ' || parent[label.size()] == '\n') << line;
            for (int j = 1; j <= menu.content.entry_count[p]; ++j) {
                ASSERT_TRUE(in.setpos(menu.content.line_pos[p][j]) && in.gets(line, sizeof line));
                const std::string child = in_form_of_loaded(menu, line);
                std::string label = std::string("/") + menu.content.item[p][j];
                EXPECT_EQ(child.substr(0, label.size()), label) << line;
                EXPECT_TRUE(child[label.size()] == ' ' || child[label.size()] == '\n') << line;
            }
        }
    }
}

}  // namespace
