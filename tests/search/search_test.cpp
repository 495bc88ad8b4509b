// The search line: what `/` shows of the menu, the keys there, and what it gives back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "input/mymouse.h"
#include "menu/read_data.h"
#include "screen/do_loop.h"
#include "search/romaji.h"
#include "search/search_filter.h"
#include "search/search_fold.h"
#include "support/test_support.h"
#include "support/two_encodings.h"

namespace {

// Row 1 the title; parents 1-4 on rows 2-5; the end title on row 6.
const std::string kMenu =
    "#  コマンド\n"
    "$  おわり\n"
    "<ファイル> ls -la #\n"
    "/<新しい順> ls -lt | head\n"
    "/<ディスク> df -h\n"
    "git status -sb #\n"
    "/<log> git log --oneline -n 20\n"
    "<システム> uptime #\n"
    "/<メモリ> free -h\n"
    "<検索> grep -rn TODO\n"
    "/<今日の予定> cal\n"_sj;

std::string trimmed(std::string text) {
    // Cuts trailing blanks only, so the two in front of the end title stay. A blank row becomes
    // empty, as npos + 1 is 0.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class SearchTest : public testing::Test {
  protected:
    void load(const std::string& bytes) {
        mymouse_state_reset();
        edit_commands() = EditCommands{};
        write_file(path(), bytes);
        menu = Menu{};
        std::snprintf(menu.content.data_file, sizeof menu.content.data_file, "%s", path().c_str());
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
        ASSERT_EQ(read_data(menu.content, menu.options, menu.content.data_file), DataFile::loaded);
        // Until the dictionary's loading has ended, a word it might read has no count.
        romaji_start_loading(nullptr);
        for (int waited = 0; !romaji_settled() && waited < 30000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::string path() const { return dir.path("menu.dat"); }

    // The loop's result, or nothing when it was still waiting as the script ran dry.
    std::optional<int> run_loop() {
        // ScriptRanDry comes when the loop wants input and the script has none left. Screen and
        // menu then stay as the last key left them, ready to be checked.
        try {
            return do_loop(menu);
        } catch (const ScriptRanDry&) {
            return std::nullopt;
        }
    }

    // The texts of the left column below the title, down to the first empty row.
    std::vector<std::string> left_column() const {
        std::vector<std::string> rows;
        for (int row = 2; row < 25; ++row) {
            // Twenty columns and no more, since the child column starts at 21.
            std::string text = trimmed(console.text(1, row, 20));
            if (text.empty()) break;
            rows.push_back(text);
        }
        return rows;
    }
    std::vector<std::string> child_column() const {
        std::vector<std::string> rows;
        for (int row = 2; row < 25; ++row) {
            std::string text = trimmed(console.text(21, row, 59));
            if (text.empty()) break;
            rows.push_back(text);
        }
        return rows;
    }
    std::string search_line() const { return console.row_text(25); }

    Menu menu;
    ScratchDir dir;
    // Some tests make a further HeadlessConsole of their own. The loop then reads that one's keys,
    // so the checks must look at that one too.
    HeadlessConsole console;
};

struct FilterCase {
    const char* name;
    std::string typed;
    std::vector<std::string> parents;   // with the end title after them
    std::vector<std::string> children;  // of the parent under the bar, with the end title
    std::string count;
};

// Named in test output by what it is.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// An item shown keeps its number from the full menu, so ディスク stays 2 when it stands alone. The
// count takes in matching parents and children: "ls" finds ファイル and 新しい順, which makes 2, and an
// emptied line finds all 4 parents and 5 children, 9. A parent shown only for a matching child is
// not counted, as with "LOG". When the parent matches and none of its children does, its whole
// list is shown, as with "ふぁいる".
const FilterCase kFilterCases[] = {
    {"CommandWord",
     "ls",
     {" 1:<ファイル>"_sj, "  おわり"_sj},
     {" 1:<新しい順>"_sj, "  おわり"_sj},
     "2件"_sj},
    {"CaseFolded", "LOG", {" 2:git", "  おわり"_sj}, {" 1:<log>", "  おわり"_sj}, "1件"_sj},
    {"HiraganaIsKatakana",
     "ふぁいる"_sj,
     {" 1:<ファイル>"_sj, "  おわり"_sj},
     {" 1:<新しい順>"_sj, " 2:<ディスク>"_sj, "  おわり"_sj},
     "1件"_sj},
    {"HalfWidthKanaIsFullWidth",
     "ﾃﾞｨｽｸ"_sj,
     {" 1:<ファイル>"_sj, "  おわり"_sj},
     {" 2:<ディスク>"_sj, "  おわり"_sj},
     "1件"_sj},
    {"FullWidthLetters",
     "ｌｓ"_sj,
     {" 1:<ファイル>"_sj, "  おわり"_sj},
     {" 1:<新しい順>"_sj, "  おわり"_sj},
     "2件"_sj},
    {"KanjiInALabel",
     "予定"_sj,
     {" 4:<検索>"_sj, "  おわり"_sj},
     {" 1:<今日の予定>"_sj, "  おわり"_sj},
     "1件"_sj},
    {"TwoWordsInAnyOrder",
     "-h free",
     {" 3:<システム>"_sj, "  おわり"_sj},
     {" 1:<メモリ>"_sj, "  おわり"_sj},
     "1件"_sj},
    {"IdeographicSpaceSeparates",
     "free　-h"_sj,
     {" 3:<システム>"_sj, "  おわり"_sj},
     {" 1:<メモリ>"_sj, "  おわり"_sj},
     "1件"_sj},
    {"DigitsAreText", "20", {" 2:git", "  おわり"_sj}, {" 1:<log>", "  おわり"_sj}, "1件"_sj},
    {"NoMatch", "zzz", {"  おわり"_sj}, {}, "該当なし"_sj},
    {"BackspaceBringsItBack",
     "zzz\b\b\b",
     {" 1:<ファイル>"_sj, " 2:git", " 3:<システム>"_sj, " 4:<検索>"_sj, "  おわり"_sj},
     {" 1:<新しい順>"_sj, " 2:<ディスク>"_sj, "  おわり"_sj},
     "9件"_sj},
    {"CtrlUClears",
     "zzz\x15ls",
     {" 1:<ファイル>"_sj, "  おわり"_sj},
     {" 1:<新しい順>"_sj, "  おわり"_sj},
     "2件"_sj},
    {"LettersOfTheArrowKeysAreText", "HP", {"  おわり"_sj}, {}, "該当なし"_sj},
};

class Filter : public SearchTest,
               public testing::WithParamInterface<std::tuple<FileForm, FilterCase>> {};

TEST_P(Filter, ShowsWhatMatchesWithItsOwnNumbers) {
    const auto& [form, c] = GetParam();
    load(in_form(kMenu, form));
    console.keys("/" + c.typed);
    // The loop is still waiting on the search line when the keys run out, so the filtered menu is
    // what the screen shows.
    EXPECT_EQ(run_loop(), std::nullopt);
    std::string title = menu.content.title[0];
    // The model keeps the title's line end, which the screen does not show.
    title.pop_back();
    EXPECT_EQ(trimmed(console.text(1, 1, 20)), trimmed(title));
    EXPECT_EQ(left_column(), c.parents);
    EXPECT_EQ(child_column(), c.children);
    const std::string line = search_line();
    EXPECT_EQ(line.substr(0, 1 + c.typed.size()).front(), '/');
    // The count has to start exactly at column 66. The row is CP932 text, where a character has as
    // many bytes as cells, so byte offset 65 is that column.
    EXPECT_EQ(trimmed(line.substr(65)), c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, Filter,
                         testing::Combine(testing::ValuesIn(kFileForms),
                                          testing::ValuesIn(kFilterCases)),
                         [](const testing::TestParamInfo<Filter::ParamType>& info) {
                             // GoogleTest needs unique test names without blanks or dashes, so the
                             // form goes in front of the case's name, as in Utf8CommandWord.
                             const FileForm form = std::get<0>(info.param);
                             return std::string(form == FileForm::shift_jis ? "ShiftJis"
                                                : form == FileForm::utf8    ? "Utf8"
                                                                            : "Utf8Bom") +
                                    std::get<1>(info.param).name;
                         });

// An extended key arrives as a zero byte followed by its scan code. The braces keep that zero in
// the string, where building it from a C string would stop at once.
std::string ibm(int scan) {
    return {'\0', static_cast<char>(scan)};
}

struct ChoiceCase {
    const char* name;
    std::string keys;
    int lev, i;  // the choice
};

// Named in test output by what it is.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class Choice : public SearchTest, public testing::WithParamInterface<ChoiceCase> {};

// Enter takes the path of a normal Enter: the loop returns the item under the bar.
TEST_P(Choice, EnterChoosesTheItemUnderTheBar) {
    load(kMenu);
    console.keys(GetParam().keys + "\r");
    EXPECT_EQ(run_loop(), GetParam().i);
    EXPECT_EQ(menu.cursor.lev, GetParam().lev);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Choice,
    testing::Values(ChoiceCase{"AMatchingChildNotItsParent", "/log", 2, 1},
                    ChoiceCase{"ThatChildFromTheParentLevelToo", "\x0a/log", 2, 1},
                    ChoiceCase{"RightOpensTheFilteredList", "/git" + ibm(kScanRight), 2, 1},
                    ChoiceCase{"TheBarGoesToTheFirstMatchAtOrAfterIt", "\x0a\x0a/l", 4, 1},
                    ChoiceCase{"TheBarStaysOnAMatch", "\x0a\x0a/e", 0, 3},
                    ChoiceCase{"AParentThatMatchesBeforeItsChildren", "/ls", 0, 1},
                    ChoiceCase{"DownSkipsWhatIsHidden", "/-h" + ibm(kScanLeft) + "\x0a", 0, 3},
                    ChoiceCase{"DownWrapsRound",
                               "/-h" + ibm(kScanLeft) + ibm(kScanDown) + ibm(kScanDown), 0, 1},
                    ChoiceCase{"UpWrapsRound", "/-h" + ibm(kScanLeft) + "\x0b", 0, 3},
                    ChoiceCase{"OnlyMatchingChildren", "/-h" + ibm(kScanLeft) + ibm(kScanRight), 1,
                               2},
                    ChoiceCase{"LeftGoesBack", "/-h\x0c" + ibm(kScanLeft), 0, 1},
                    ChoiceCase{"AMatchInTheOpenList", "\x0c/df", 1, 2},
                    ChoiceCase{"AnOpenListWithoutMatchIsLeft", "\x0c/git", 0, 2},
                    ChoiceCase{"BackspaceIsNoLeft", "\x0c/d\b", 1, 1}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Which cells of a row are marked: '#' where the colour is the bright (or dim) half of the colour
// the row's item number has at `number`, '.' elsewhere, from `from` for `length` cells.
std::string marks(const HeadlessConsole& console, int number, int from, int row, int length) {
    const int colour = console.colour_at(number, row);
    std::string out;
    for (int x = from; x < from + length; ++x)
        out += console.colour_at(x, row) == (colour ^ 0x08) ? '#' : '.';
    return out;
}

struct MarkCase {
    const char* name;
    std::string typed;
    int column, row;    // where the label begins (after "%2d:")
    std::string marks;  // of the label's cells
};

class Marks : public SearchTest, public testing::WithParamInterface<MarkCase> {};

// The characters a word found are marked in the labels shown, unlit or under the bar, a
// double-byte character whole.
TEST_P(Marks, AreTheMatchedCharactersOfTheLabel) {
    const MarkCase& k = GetParam();
    for (const FileForm form : kFileForms) {
        SCOPED_TRACE(static_cast<int>(form));
        load(in_form(kMenu, form));
        HeadlessConsole typing;
        typing.keys("/" + k.typed);
        EXPECT_EQ(run_loop(), std::nullopt);
        const int number = k.column - 3;
        EXPECT_EQ(marks(typing, number, k.column, k.row, static_cast<int>(k.marks.size())),
                  k.marks);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Labels, Marks,
    testing::Values(MarkCase{"UnderTheBar", "log", 24, 2, ".###."},
                    MarkCase{"AnUnlitParent", "-h", 4, 3, "........."},
                    MarkCase{"CaseFolded", "LO", 24, 2, ".##.."},
                    MarkCase{"AParentShownForItsChild", "t", 4, 2, ".........."},
                    MarkCase{"AParentThatMatches", "t", 4, 3, "..#"},
                    MarkCase{"TwoWords", "g t", 4, 2, "#.#"},
                    MarkCase{"KanjiWhole", "予定"_sj, 24, 2, ".......####."},
                    MarkCase{"KanaWithItsVoicedMark", "ディ"_sj, 24, 2, ".####......"},
                    MarkCase{"HalfWidthTypedFullWidthShown", "ｼｽ"_sj, 4, 2, ".####......."}),
    [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

// Every place a word is found is marked, in text of either width.
TEST(SearchMarks, EveryPlaceAWordIsFound) {
    struct Case {
        std::string text;  // Shift-JIS
        std::string typed;
        std::string marks;  // a flag a byte
    };
    const Case cases[] = {
        {"abcabc", "bc", ".##.##"},
        {"aaa", "aa", "###"},
        {"ｶﾞｯｺｳ"_sj, "ガ"_sj, "##..."},
        {"ガッコウ"_sj, "ｶﾞ"_sj, "##......"},
        {"カﾞ"_sj, "ガ"_sj, "###"},
        {"表示 ソ"_sj, "\\", "......."},  // a trail byte 5Ch is no backslash
        {"ls -la", "zz", "......"},
        {"ls -la", "", "......"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto view = std::make_unique<SearchView>();
        MenuContent content;
        filter_menu(content, *view, c.typed);
        std::vector<bool> marked;
        mark_matches(*view, c.text, {}, 0, marked);
        std::string got;
        for (const bool mark : marked) got += mark ? '#' : '.';
        EXPECT_EQ(got, c.marks);
    }
}

// Filtering text after text, as typing does, leaves what filtering each text afresh leaves,
// also when the lines are read again from another file between two texts.
TEST_F(SearchTest, EachTextFiltersAsIfTypedAlone) {
    struct Step {
        std::string file;  // read again first, when given
        std::string typed;
    };
    const std::string other = "#  コマンド\n<ディスク> du -sh #\n/<ログ> journalctl\n"_sj;
    const Step steps[] = {
        {kMenu, "l"},
        {"", "ls"},
        {"", "ls "},
        {"", "lo"},
        {"", "ls -l"},
        {"", "lo"},
        {"", "log"},
        {"", "log git"},
        {"", "og"},
        {"", ""},
        {"", "ディ"_sj},
        {"", "ディスク"_sj},
        {other, "ディスク "_sj},
        {"", "ディスク du"_sj},
    };
    auto typed_on = std::make_unique<SearchView>();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        if (!step.file.empty()) {
            load(step.file);
            ASSERT_TRUE(read_search_lines(menu.content, *typed_on));
        }
        filter_menu(menu.content, *typed_on, step.typed);
        auto afresh = std::make_unique<SearchView>();
        ASSERT_TRUE(read_search_lines(menu.content, *afresh));
        filter_menu(menu.content, *afresh, step.typed);
        EXPECT_EQ(typed_on->matches, afresh->matches);
        for (int l = 0; l <= menu.content.entry_count[0]; ++l) {
            for (int k = 1; k <= menu.content.entry_count[l]; ++k) {
                ASSERT_EQ(typed_on->matched[l][k], afresh->matched[l][k]) << l << ' ' << k;
                ASSERT_EQ(typed_on->shown[l][k], afresh->shown[l][k]) << l << ' ' << k;
                ASSERT_EQ(typed_on->line[l][k].readings.size(), afresh->line[l][k].readings.size());
            }
        }
    }
}

struct CommandCase {
    const char* name;
    std::string typed;
    std::string line;   // the search line, up to the count
    std::string marks;  // of the command shown, from its first cell
};

class CommandShown : public SearchTest, public testing::WithParamInterface<CommandCase> {};

// An item under the bar that matches by its command alone shows it, marked, after the text.
TEST_P(CommandShown, WhenOnlyTheCommandMatches) {
    const CommandCase& k = GetParam();
    for (const FileForm form : kFileForms) {
        SCOPED_TRACE(static_cast<int>(form));
        load(in_form(kMenu, form));
        HeadlessConsole typing;
        typing.keys("/" + k.typed);
        EXPECT_EQ(run_loop(), std::nullopt);
        EXPECT_EQ(trimmed(typing.text(1, 25, 64)), k.line);
        const int command = 4 + static_cast<int>(k.typed.size());
        std::string shown;
        for (int x = command; x < command + static_cast<int>(k.marks.size()); ++x)
            shown += typing.colour_at(x, 25) == (menu.options.low_colour ^ 0x08) ? '#' : '.';
        EXPECT_EQ(shown, k.marks);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandShown,
    testing::Values(CommandCase{"AParentsCommand", "-la", "/-la  ls -la #", "...###.."},
                    CommandCase{"AChildsCommand", "head", "/head  ls -lt | head", ".........####"},
                    CommandCase{"AWordInEachPart", "git -n", "/git -n  git log --oneline -n 20",
                                "###...............##..."},
                    CommandCase{"NotWhenTheLabelMatches", "ファイル"_sj, "/ファイル"_sj, ""},
                    CommandCase{"NotWhenNothingMatches", "zzz", "/zzz", ""}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_F(SearchTest, EnterWithoutAMatchChoosesNothing) {
    load(kMenu);
    console.keys("/zzz\r");
    // Enter leaves the loop running here, so it ends for want of keys and not with a choice.
    EXPECT_EQ(run_loop(), std::nullopt);
}

struct Screen {
    std::vector<std::string> rows;
    // Item numbers have their last digit in columns 2 and 22, so these cells show whether an item
    // is lit. A blank counts as -1 because its text colour cannot be seen.
    std::vector<int> colours;  // of column 2 and column 22, row by row; -1 for a blank
    bool operator==(const Screen&) const = default;
};

Screen screen_of(const HeadlessConsole& console) {
    Screen screen;
    for (int row = 1; row <= 25; ++row) {
        screen.rows.push_back(console.row_text(row));
        for (int column : {2, 22})
            screen.colours.push_back(
                console.text(column, row, 1) == " " ? -1 : console.colour_at(column, row));
    }
    return screen;
}

// Esc gives back the menu and the bar as they were before "/", on either level; the file is
// only read.
TEST_F(SearchTest, EscGivesBackTheMenuAsItWas) {
    // The bar starts on parent 1, on parent 2, on child 2 inside the first list, and on parent 4.
    for (const std::string before : {"", "\x0a", "\x0c\x0a", "\x0a\x0a\x0a"}) {
        SCOPED_TRACE(testing::PrintToString(before));
        load(kMenu);
        std::optional<Screen> expected;
        int lev = -1, i = -1;
        {
            // The first run plays only the keys before the search and gives the expected screen.
            // Its console lives in this block, so the screen has to be copied out before the block
            // ends.
            HeadlessConsole plain;
            plain.keys(before);
            EXPECT_EQ(run_loop(), std::nullopt);
            expected = screen_of(plain);
            lev = menu.cursor.lev;
            i = menu.cursor.i;
        }
        // The first run moved the cursor, so the menu is loaded afresh before the same keys are
        // played again.
        load(kMenu);
        HeadlessConsole searched;
        searched.keys(before + "/sys\x0c\x0a\x1b");
        EXPECT_EQ(run_loop(), std::nullopt);
        const Screen got = screen_of(searched);
        for (int row = 0; row < 25; ++row) EXPECT_EQ(got.rows[row], expected->rows[row]) << row + 1;
        EXPECT_EQ(got.colours, expected->colours);
        EXPECT_EQ(menu.cursor.lev, lev);
        EXPECT_EQ(menu.cursor.i, i);
        EXPECT_EQ(searched.cursor_type(), 0);
        EXPECT_EQ(read_file(path()), kMenu);
    }
}

// What the line takes: CP932 characters whole, as long as they fit.
TEST_F(SearchTest, TheLineTakesOnlyWholeCharactersThatFit) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    const Case cases[] = {
        {std::string(70, 'a'), "/" + std::string(60, 'a')},
        {std::string(59, 'a') + "漢"_sj, "/" + std::string(59, 'a')},
        {"\x81 x", "/ x"},  // a lead byte without its trail byte
        {"a\xFF\x80"
         "b",
         "/ab"},  // bytes that are no CP932 character
        {"ｶﾅ"_sj, "/ｶﾅ"_sj},
        {"漢字\b"_sj, "/漢"_sj},  // Backspace takes a double-byte character whole
        {"\x01\x7f"
         "a\t",
         "/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        load(kMenu);
        HeadlessConsole typing;
        typing.keys("/" + c.typed);
        EXPECT_EQ(run_loop(), std::nullopt);
        EXPECT_EQ(trimmed(typing.text(1, 25, static_cast<int>(c.shown.size()) + 1)), c.shown);
    }
}

TEST_F(SearchTest, TheMouseActsOnTheFilteredMenuAndOffersNoEditing) {
    static bool added = false;
    load(kMenu);
    edit_commands().add_item = [](Menu&) { added = true; };
    console.with_mouse();
    console.move_to(40, 12);
    console.keys("/-h" + ibm(kScanLeft));
    console.move_to(40, 15);  // one step down: from parent 1 to parent 3
    console.click(2).press(2).click(1).release(2).click(4);
    console.click(1);
    EXPECT_EQ(run_loop(), 3);
    EXPECT_EQ(menu.cursor.lev, 0);
    EXPECT_FALSE(added);
}

struct SearchClickCase {
    const char* name;
    std::string keys;  // after "/-h" and Left: parents 1 and 3 on rows 2 and 3, parent 1's
                       // child 2 beside
    int column, row;
    int lev, i;  // the choice, or where the bar stays
    bool chosen = true;
};

// Named in test output by what it is.
void PrintTo(const SearchClickCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchClick : public SearchTest, public testing::WithParamInterface<SearchClickCase> {};

// A click chooses the filtered item drawn where it is, in either column; anywhere else
// nothing, the bar left where it was.
TEST_P(SearchClick, ChoosesTheShownItemUnderItAndNothingElsewhere) {
    const SearchClickCase& k = GetParam();
    load(kMenu);
    console.with_mouse();
    console.move_to(40, 12);
    console.keys("/-h" + ibm(kScanLeft) + k.keys);
    console.mouse({MouseReport::Kind::press, k.column, k.row, 1});
    console.mouse({MouseReport::Kind::release, k.column, k.row, 1});
    EXPECT_EQ(run_loop(), k.chosen ? std::optional<int>(k.i) : std::nullopt);
    EXPECT_EQ(menu.cursor.lev, k.lev);
    EXPECT_EQ(menu.cursor.i, k.i);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, SearchClick,
    testing::Values(SearchClickCase{"TheSecondShownParent", "", 2, 3, 0, 3},
                    SearchClickCase{"TheFirstShownParentFromTheSecond", "\x0a", 13, 2, 0, 1},
                    SearchClickCase{"AShownChild", "", 22, 2, 1, 2},
                    SearchClickCase{"AParentFromInsideTheList", "\x0c", 2, 3, 0, 3},
                    SearchClickCase{"PastTheLabel", "\x0a", 14, 2, 0, 3, false},
                    SearchClickCase{"TheTitle", "", 2, 1, 0, 1, false},
                    SearchClickCase{"TheEndTitle", "\x0a", 2, 4, 0, 3, false},
                    SearchClickCase{"ARowLeftEmptyByTheFilter", "", 2, 5, 0, 1, false},
                    SearchClickCase{"TheSearchLine", "", 2, 25, 0, 1, false},
                    SearchClickCase{"BelowTheMenu", "\x0a", 40, 20, 0, 3, false}),
    [](const testing::TestParamInfo<SearchClickCase>& info) { return info.param.name; });

// Where the terminal reports the pointer wherever it goes, the bar follows it onto the shown
// items and stays where it is over anything else.
TEST_F(SearchTest, TheBarFollowsThePointerOntoShownItems) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> path;  // cells after "/-h" and Left
        int lev, i;
    } cases[] = {
        {"OntoTheSecondParent", {{3, 3}}, 0, 3},
        {"OntoAShownChild", {{23, 2}}, 1, 2},
        {"OverBlankCellsTheBarStays", {{3, 3}, {60, 20}, {2, 1}, {2, 25}}, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(kMenu);
        HeadlessConsole pointing;
        pointing.with_mouse();
        pointing.reports_cells = true;
        pointing.move_to(40, 12);
        pointing.keys("/-h" + ibm(kScanLeft));
        for (const auto& [column, row] : c.path) pointing.move_to(column, row);
        pointing.keys("\r");
        EXPECT_EQ(run_loop(), c.i);
        EXPECT_EQ(menu.cursor.lev, c.lev);
    }
}

// The bar is drawn as the full menu draws it: its colour as a background, to the end of its
// label; the marks inside it keep that background.
TEST_F(SearchTest, TheBarIsTheMenusBar) {
    load(kMenu);
    console.keys("/log");
    EXPECT_EQ(run_loop(), std::nullopt);
    const int bar = bar_attribute(menu.options.highlight_colour);
    EXPECT_EQ(console.colour_at(22, 2), bar);         // child 1 of parent 2, " 1:log"
    EXPECT_EQ(console.colour_at(25, 2), bar ^ 0x08);  // the mark, on the bar's background
    EXPECT_EQ(console.colour_at(29, 2), menu.options.low_colour);  // past the label
    EXPECT_EQ(console.colour_at(2, 2), menu.options.low_colour);   // the parent, unlit
}

// A file changed behind the menu is loaded again, and the search does not open on it.
TEST_F(SearchTest, AChangedFileEndsTheSearchWithTheNote) {
    load(kMenu);
    // Written after the load, so the model still holds the old menu when "/" is pressed.
    write_file(path(), "new echo new\n");
    console.keys("/");
    EXPECT_EQ(run_loop(), std::nullopt);
    EXPECT_EQ(menu.content.entry_count[0], 1);
    // The new file has no title line, so its only parent is drawn on row 1.
    EXPECT_EQ(console.row_text(1).substr(0, 6), " 1:new");
    EXPECT_EQ(console.row_text(25), "ファイルが変わっていたので読み直しました。"_sj);
}

TEST(SearchFold, TakesLikeCharactersForOne) {
    struct Case {
        const char* text;
        const char* folded;
    };
    // Letters end up narrow and in lower case, kana full-width and in katakana. A half-width
    // voicing mark joins the kana before it, so ｶ and ﾞ become the single ガ. The byte 0xFF is
    // dropped and its neighbours close up.
    const Case cases[] = {
        {"ABC abc", "abc abc"},
        {"ＡＢＣ１２３", "abc123"},
        {"ｶﾀｶﾅ", "カタカナ"},
        {"ｶﾞｯｺｳ ﾊﾟﾝ ﾎﾟﾝﾁﾞ", "ガッコウ パン ポンヂ"},
        {"ｳﾞｧ ﾝﾞ", "ヴァ ン゛"},  // a mark no kana takes stays a mark
        {"ひらがな ゔ", "ヒラガナ ヴ"},
        {"ファイル　一覧", "ファイル 一覧"},
        {"a\xff"
         "b",
         "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(fold_for_search(c.text), c.folded) << c.text;
}

// Romaji through the dictionary that make test installs; loaded once for the whole run.
class Romaji : public SearchTest, public testing::WithParamInterface<FileForm> {
  protected:
    void SetUp() override {
        load(in_form(kMenu, GetParam()));
        ASSERT_TRUE(romaji_ready()) << "no dictionary at " << kDebianMigemoDictionary;
    }
};

TEST_P(Romaji, AnAsciiWordFindsItsJapaneseReadings) {
    struct Case {
        std::string typed;
        std::vector<std::string> parents;
        std::vector<std::string> children;
    };
    // Each word is matched by itself and all must be found. In "ls fairu" the first is in the
    // command of parent 1 and the second is the reading of its label; in "kensaku zzz" the second
    // word fails, so nothing is left.
    const Case cases[] = {
        {"fairu", {" 1:<ファイル>"_sj}, {" 1:<新しい順>"_sj, " 2:<ディスク>"_sj}},
        {"kensaku", {" 4:<検索>"_sj}, {" 1:<今日の予定>"_sj}},
        {"kyou", {" 4:<検索>"_sj}, {" 1:<今日の予定>"_sj}},
        {"SISUTEMU", {" 3:<システム>"_sj}, {" 1:<メモリ>"_sj}},
        {"ls fairu", {" 1:<ファイル>"_sj}, {" 1:<新しい順>"_sj, " 2:<ディスク>"_sj}},
        {"kensaku zzz", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        load(in_form(kMenu, GetParam()));
        HeadlessConsole typing;
        typing.keys("/" + c.typed);
        EXPECT_EQ(run_loop(), std::nullopt);
        std::vector<std::string> parents, children;
        for (int row = 2; row < 25; ++row) {
            const std::string left = trimmed(typing.text(1, row, 20));
            // The end title starts with two blanks and an item with one blank and its digit, so
            // this stops at the end title and leaves it out of the list.
            if (left.empty() || left.starts_with("  ")) break;
            parents.push_back(left);
        }
        for (int row = 2; row < 25; ++row) {
            const std::string right = trimmed(typing.text(21, row, 59));
            if (right.empty() || right.starts_with("  ")) break;
            children.push_back(right);
        }
        EXPECT_EQ(parents, c.parents);
        EXPECT_EQ(children, c.children);
    }
}

TEST_P(Romaji, MarksTheReadingFound) {
    console.keys("/fairu");
    EXPECT_EQ(run_loop(), std::nullopt);
    EXPECT_EQ(marks(console, 1, 4, 2, 10), ".########.");
}

// Migemo gives an unbalanced pattern for a bracket: the word is then matched plainly.
TEST_P(Romaji, AWordWhosePatternIsRefusedIsMatchedPlainly) {
    EXPECT_EQ(romaji_pattern("a(b"), nullptr);
    EXPECT_EQ(romaji_pattern("a["), nullptr);
    EXPECT_NE(romaji_pattern("fairu"), nullptr);
    load(in_form("<括弧> echo a(b) a[1]\n<他> echo ab\n"_sj, GetParam()));
    // Both words are in the command of parent 1 as they are typed. Parent 2 has only "ab", without
    // a bracket, and must be hidden. This menu has no title either, so its parents start on row 1.
    console.keys("/a[ a(b");
    EXPECT_EQ(run_loop(), std::nullopt);
    EXPECT_EQ(trimmed(console.text(1, 1, 20)), " 1:<括弧>"_sj);
    EXPECT_EQ(trimmed(console.text(1, 2, 20)), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, Romaji, testing::Values(FileForm::shift_jis, FileForm::utf8),
                         [](const testing::TestParamInfo<FileForm>& info) {
                             // The suffix has to differ between the two forms, as test names must
                             // be unique.
                             return info.param == FileForm::shift_jis ? "ShiftJis" : "Utf8";
                         });

// The libraries are opened when the search first needs them: a missing one is named, and the
// readings are left out rather than called through a function that is not there.
TEST(RomajiLibraries, AMissingLibraryIsNamedAndNothingIsTaken) {
    struct Case {
        RomajiLibraryNames names;
        const char* named;  // nullptr: opened
    };
    const Case cases[] = {
        {{"libzel-no-migemo.so.1", kRomajiLibraries.pcre2}, "libzel-no-migemo.so.1"},
        {{kRomajiLibraries.migemo, "libzel-no-pcre2.so.0"}, "libzel-no-pcre2.so.0"},
        {{"libc.so.6", kRomajiLibraries.pcre2}, "migemo_open"},
        {kRomajiLibraries, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.migemo + std::string(" ") + c.names.pcre2);
        std::string failure;
        EXPECT_EQ(open_romaji_libraries(c.names, failure), c.named == nullptr);
        if (c.named != nullptr)
            EXPECT_NE(failure.find(c.named), std::string::npos) << failure;
        else
            EXPECT_EQ(failure, "");
    }
}

}  // namespace
