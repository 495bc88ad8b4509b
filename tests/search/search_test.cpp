// The search line: what `/` shows of the menu, the keys there, and what it gives back.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/dos_keys.h"
#include "input/mymouse.h"
#include "menu/read_data.h"
#include "screen/do_loop.h"
#include "search/romaji.h"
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
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class SearchTest : public testing::Test {
  protected:
    void load(const std::string& bytes) {
        reg = REGPACK{};
        edit_commands() = EditCommands{};
        write_file(path(), bytes);
        menu = Menu{};
        std::snprintf(menu.data_file, sizeof menu.data_file, "%s", path().c_str());
        menu.m_c_x = menu.m_c_y = 20;
        ASSERT_GT(read_data(menu.data_file), 0);
    }

    std::string path() const { return dir.path("menu.dat"); }

    // The loop's result, or nothing when it was still waiting as the script ran dry.
    std::optional<int> run_loop() {
        try {
            return do_loop();
        } catch (const ScriptRanDry&) {
            return std::nullopt;
        }
    }

    // The texts of the left column below the title, down to the first empty row.
    std::vector<std::string> left_column() const {
        std::vector<std::string> rows;
        for (int row = 2; row < 25; ++row) {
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

    ScratchDir dir;
    HeadlessConsole console;
};

struct FilterCase {
    const char* name;
    std::string typed;
    std::vector<std::string> parents;   // with the end title after them
    std::vector<std::string> children;  // of the parent under the bar, with the end title
    std::string count;
};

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
    EXPECT_EQ(run_loop(), std::nullopt);
    std::string title = menu.title[0];
    title.pop_back();
    EXPECT_EQ(trimmed(console.text(1, 1, 20)), trimmed(title));
    EXPECT_EQ(left_column(), c.parents);
    EXPECT_EQ(child_column(), c.children);
    const std::string line = search_line();
    EXPECT_EQ(line.substr(0, 1 + c.typed.size()).front(), '/');
    EXPECT_EQ(trimmed(line.substr(65)), c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, Filter,
                         testing::Combine(testing::ValuesIn(kFileForms),
                                          testing::ValuesIn(kFilterCases)),
                         [](const testing::TestParamInfo<Filter::ParamType>& info) {
                             const FileForm form = std::get<0>(info.param);
                             return std::string(form == FileForm::shift_jis ? "ShiftJis"
                                                : form == FileForm::utf8    ? "Utf8"
                                                                            : "Utf8Bom") +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
