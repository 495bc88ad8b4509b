// The search line on a real terminal: romaji, kana, kanji and digits typed after "/", on the
// Shift-JIS example menu and the same menu in UTF-8, chosen with the output and status of a
// normal choice; the same without a dictionary; Esc and Ctrl-C.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "support/two_encodings.h"
#include "tmux/tmux_harness.h"

namespace {

std::unique_ptr<TmuxSession> start_zel(const std::string& example,
                                       std::vector<std::string> environment = {}) {
    TmuxOptions options;
    options.start = false;
    options.environment = std::move(environment);
    auto zel = std::make_unique<TmuxSession>(std::vector<std::string>{"menu.dat"}, options);
    // The UTF-8 starter menu labels its parents otherwise: the same menu in both encodings.
    const std::string shift_jis = read_file(std::string(ZEL_SOURCE_DIR) + "/examples/menu.dat");
    write_file(zel->path("menu.dat"),
               example == "menu.dat" ? shift_jis : in_form(shift_jis, FileForm::utf8));
    zel->start();
    EXPECT_TRUE(zel->wait_for("1:<"));
    return zel;
}

struct FindCase {
    const char* name;
    std::string typed;                  // after "/", UTF-8
    std::string shown;                  // on the screen once it has matched
    std::vector<std::string> then;      // keys from there to the end
    std::vector<std::string> normally;  // the keys of the same choice without the search
};

// Named in test output by what it is.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

const FindCase kFindCases[] = {
    {"Romaji",
     "ookii",
     utf8(u8"2:<大きい順>"),
     {"Right", "Enter", "Enter"},
     {"Right", "Down", "Enter", "Enter"}},
    {"Kana",
     utf8(u8"ぷろせす"),
     utf8(u8"4:<プロセス>"),
     {"Enter"},
     {"Down", "Down", "Down", "Enter"}},
    {"Kanji", utf8(u8"経路"), utf8(u8"1:<経路>"), {"Right", "Enter"}, {"Up", "Right", "Enter"}},
    {"TwoWordsAnyOrder",
     "-tuln ss",
     utf8(u8"2:<待ち受け>"),
     {"Right", "Enter"},
     {"Up", "Right", "Down", "Enter"}},
    {"AChildAtOnce",
     "ookii",
     utf8(u8"2:<大きい順>"),
     {"Enter", "Enter"},
     {"Right", "Down", "Enter", "Enter"}},
    {"AChildByItsCommand",
     "-tuln",
     utf8(u8"2:<待ち受け>"),
     {"Enter"},
     {"Up", "Right", "Down", "Enter"}},
    {"DigitsAreText",
     "20",
     "2:<log>",
     {"Right", "Enter"},
     {"Down", "Down", "Right", "Down", "Enter"}},
};

class SearchChoice : public testing::TestWithParam<std::tuple<std::string, FindCase>> {};

// What the search finds is chosen through the very path of a normal choice: the same output
// line (substitution dialog included) and the same status. The word is typed at once after
// "/", before the dictionary can be there: it is matched again once it is.
TEST_P(SearchChoice, IsMadeAsANormalChoiceIs) {
    const auto& [example, c] = GetParam();
    auto searched = start_zel(example);
    searched->send_text("/");
    searched->send_text(c.typed);
    ASSERT_TRUE(searched->wait_for(c.shown));
    ASSERT_TRUE(searched->wait_quiet());
    for (const std::string& key : c.then) {
        searched->send_keys({key});
        ASSERT_TRUE(searched->wait_quiet());
    }
    const Ending found = end_of(*searched);
    auto plain = start_zel(example);
    for (const std::string& key : c.normally) {
        plain->send_keys({key});
        ASSERT_TRUE(plain->wait_quiet());
    }
    const Ending normal = end_of(*plain);
    EXPECT_EQ(found.status, normal.status);
    EXPECT_EQ(found.out, normal.out);
    EXPECT_FALSE(found.out.empty());
}

std::string example_name(const std::string& example) {
    return example == "menu.dat" ? "ShiftJis" : "Utf8";
}

INSTANTIATE_TEST_SUITE_P(Examples, SearchChoice,
                         testing::Combine(testing::Values("menu.dat", "menu-utf8.dat"),
                                          testing::ValuesIn(kFindCases)),
                         [](const testing::TestParamInfo<SearchChoice::ParamType>& info) {
                             return example_name(std::get<0>(info.param)) +
                                    std::get<1>(info.param).name;
                         });

class SearchOnTerminal : public testing::TestWithParam<std::string> {};

const std::string kRomajiNote = utf8(u8"ローマ字の検索には辞書が要ります (cmigemo-common)");

// Without a dictionary romaji finds nothing, and the search line says what it needs; the rest
// works. Backspace brings the menu back, and Esc the bar. A file that is no dictionary (gzipped,
// a binary, random bytes), which C/Migemo would crash on, is as none.
TEST_P(SearchOnTerminal, WithoutADictionaryMatchesPlainly) {
    ScratchDir dictionaries;
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    const std::string dictionary = utf8(u8"あい\t愛\t相\nおおきい\t大きい\n");
    const std::pair<const char*, std::string> bad[] = {
        {"gzipped", "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" + dictionary},
        {"binary", read_file(ZEL_BINARY).substr(0, 65536)},
        {"random", noise},
    };
    std::vector<std::string> paths{"/nonexistent/migemo-dict"};
    for (const auto& [name, bytes] : bad) {
        paths.push_back(dictionaries.path(name));
        write_file(paths.back(), bytes);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto zel = start_zel(GetParam(), {"ZEL_MIGEMO_DICT=" + path});
        zel->send_keys({"Down", "Down"});
        zel->send_text("/ookii");
        ASSERT_TRUE(zel->wait_for(utf8(u8"該当なし")));
        if (path == paths.front()) {
            EXPECT_EQ(zel->row(25),
                      "/ookii  " + kRomajiNote + std::string(8, ' ') + utf8(u8"該当なし"));
        }
        zel->send_keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
        ASSERT_TRUE(zel->wait_for(utf8(u8"6:<ネットワーク>")));
        zel->send_text("pull");
        ASSERT_TRUE(zel->wait_for("4:<pull>"));
        EXPECT_EQ(zel->screen_text().find("cmigemo"), std::string::npos);
        zel->send_keys({"Escape"});
        ASSERT_TRUE(zel->wait_for(utf8(u8"6:<ネットワーク>")));
        ASSERT_TRUE(zel->wait_quiet());
        zel->send_keys({"Enter"});
        const Ending ending = end_of(*zel);
        EXPECT_EQ(ending.status, 3);
        EXPECT_EQ(zel->standard_error(), "");
    }
}

// While the dictionary is loading, a word it may read has no count yet: the line says nothing
// rather than a "no match" the dictionary undoes a moment later. The installed dictionary takes
// a while to load; the screen is watched from the first key until the match comes.
TEST_P(SearchOnTerminal, SaysNoMatchOnlyOnceTheDictionaryIsKnown) {
    auto zel = start_zel(GetParam());
    zel->send_text("/fairu");
    bool found = false;
    for (int waited = 0; !found && waited < TmuxSession::kDefaultWaitMs; waited += 5) {
        const std::string line = zel->row(25);
        EXPECT_EQ(line.find(utf8(u8"該当なし")), std::string::npos) << line;
        found = line.find(utf8(u8"件")) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(found) << "the dictionary reads fairu as a word of the menu";
    zel->send_keys({"C-c"});
    EXPECT_TRUE(zel->wait_exit());
}

// The search line goes to the bottom row the terminal has after a resize, without a key.
TEST_P(SearchOnTerminal, TheLineStaysOnTheBottomRowThroughAResize) {
    auto zel = start_zel(GetParam());
    zel->send_text("/ls");
    ASSERT_TRUE(zel->wait_for("/ls"));
    ASSERT_TRUE(zel->wait_quiet());
    for (const auto& [columns, rows, row] : {std::tuple{80, 24, 24}, std::tuple{100, 30, 25},
                                             std::tuple{80, 15, 15}, std::tuple{80, 25, 25}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        zel->resize(columns, rows);
        ASSERT_TRUE(zel->wait_quiet());
        EXPECT_EQ(zel->row(row).substr(0, 3), "/ls");
    }
    zel->send_keys({"Escape"});
    ASSERT_TRUE(zel->wait_for(utf8(u8"2:<移動>")));
    ASSERT_TRUE(zel->wait_quiet());
    EXPECT_EQ(zel->screen_text().find("/ls"), std::string::npos);
}

TEST_P(SearchOnTerminal, CtrlCLeavesFromTheSearch) {
    auto zel = start_zel(GetParam());
    zel->send_text("/ls");
    ASSERT_TRUE(zel->wait_for("/ls"));
    zel->send_keys({"C-c"});
    const Ending ending = end_of(*zel);
    EXPECT_EQ(ending.status, 130);
    EXPECT_EQ(ending.out, "");
}

INSTANTIATE_TEST_SUITE_P(Examples, SearchOnTerminal, testing::Values("menu.dat", "menu-utf8.dat"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return example_name(info.param);
                         });

// A chained line found by the search loads its menu, as a normal choice does.
TEST(SearchChain, AChainedLineFoundLoadsItsMenu) {
    TmuxOptions options;
    options.start = false;
    TmuxSession zel({"menu.dat"}, options);
    write_file(zel.path("menu.dat"), "top echo top\nsub go ?sub.dat\n");
    write_file(zel.path("sub.dat"), "s1 echo one\ns2 echo two\n");
    zel.start();
    ASSERT_TRUE(zel.wait_for("1:top"));
    zel.send_text("/sub");
    ASSERT_TRUE(zel.wait_for("1件"));
    zel.send_keys({"Enter"});
    ASSERT_TRUE(zel.wait_for("2:s2"));
    zel.send_keys({"Down", "Enter"});
    ASSERT_TRUE(zel.wait_exit());
    EXPECT_EQ(zel.status(), 2);
    EXPECT_EQ(zel.standard_output(), "0/2 s2 echo two  \n");
}

}  // namespace
