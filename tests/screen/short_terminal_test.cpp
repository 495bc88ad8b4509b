// A menu taller than the terminal: each column shows a window that holds the bar's item, marked
// where items are hidden; Home, End, PageUp and PageDown move the bar, by a window's items where
// the column does not fit.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "input/mymouse.h"
#include "screen/do_loop.h"
#include "screen/fake_edit_commands.h"
#include "screen/menu_fixture.h"
#include "support/test_support.h"

namespace {

// "T" on row 1, P1 to P20 from row 2 (P1 with children c1 to c20), "E" behind them: 22 rows.
MenuShape twenty_parents() {
    MenuShape shape{{"T"}, {}, {"E"}};
    for (int k = 1; k <= 20; ++k) shape.parents.push_back({"P" + std::to_string(k), {}});
    shape.parents[0].children = numbered("c", 20);
    return shape;
}

std::string cut(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

struct WindowCase {
    const char* name;
    std::string keys;   // before Enter
    int rows;           // of the terminal
    int lev, i;         // the choice
    int bar_row;        // where the bar is drawn
    bool above, below;  // the marks of the bar's column
};

class ShortTerminal : public testing::TestWithParam<WindowCase> {};

TEST_P(ShortTerminal, TheBarsItemIsAlwaysDrawn) {
    const WindowCase& k = GetParam();
    reset_edit_commands();
    mymouse_state_reset();
    Menu menu;
    HeadlessConsole console(k.rows);
    load_shape(menu, twenty_parents());
    console.keys(k.keys + "\r");
    ASSERT_EQ(run_loop(menu), k.i);
    ASSERT_EQ(menu.cursor.lev, k.lev);
    const int column = k.lev == 0 ? 1 : 21;
    const std::string label = (k.lev == 0 ? "P" : "c") + std::to_string(k.i);
    EXPECT_EQ(cut(console.text(column, k.bar_row, 20)),
              (k.i < 10 ? " " : "") + std::to_string(k.i) + ":" + label);
    EXPECT_EQ(console.colour_at(column, k.bar_row), bar_attribute(menu.options.highlight_colour));
    const int window_end = k.rows - 1;  // the end title takes the last row
    EXPECT_EQ(console.text(column, 2, 2) == "▲"_sj, k.above);
    EXPECT_EQ(console.text(column, window_end, 2) == "▼"_sj, k.below);
    if (k.rows < 22) {
        EXPECT_EQ(cut(console.text(1, k.rows, 20)), "E");
    }
}

// On 15 rows the left column's window is rows 2 to 14: twelve items beside a mark, eleven
// between two.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortTerminal,
    testing::Values(
        WindowCase{"Start", "", 15, 0, 1, 2, false, true},
        WindowCase{"UpWrapsToTheLast", "\x0b", 15, 0, 20, 14, true, false},
        WindowCase{"DownPastTheWindow", std::string(12, '\x0a'), 15, 0, 13, 8, true, true},
        WindowCase{"End", std::string("\0\x4f", 2), 15, 0, 20, 14, true, false},
        WindowCase{"HomeFromTheLast", std::string("\x0b\0\x47", 3), 15, 0, 1, 2, false, true},
        WindowCase{"PageDownByTheWindow", std::string("\0\x51", 2), 15, 0, 13, 8, true, true},
        WindowCase{"PageUpByTheWindow", std::string("\x0b\0\x49", 3), 15, 0, 8, 8, true, true},
        WindowCase{"AChildListToo", "\x0c\x0b", 15, 1, 20, 14, true, false},
        WindowCase{"EndOfAChildList", std::string("\x0c\0\x4f", 3), 15, 1, 20, 14, true, false},
        WindowCase{"TheLettersOfTheScanCodesMoveNothing", "GOIQ", 15, 0, 1, 2, false, true},
        WindowCase{"AllRowsShownNothingMoves", "\x0b", 25, 0, 20, 21, false, false},
        WindowCase{"PageDownGoesToTheEndWhereAllIsShown", std::string("\0\x51", 2), 25, 0, 20, 21,
                   false, false},
        WindowCase{"PageUpToTheStart", std::string("\x0b\0\x49", 3), 24, 0, 1, 2, false, false}),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// A click goes by the window: the item drawn where it is, nothing on a mark.
TEST(ShortTerminalClick, ChoosesTheItemDrawnOnItsRow) {
    reset_edit_commands();
    mymouse_state_reset();
    for (const auto& [row, chosen] : {std::pair{3, std::optional<int>(9)}, {2, std::nullopt}}) {
        Menu menu;
        HeadlessConsole console(15);
        console.with_mouse();
        load_shape(menu, twenty_parents());
        console.key(0x0b);  // the bar on P20: P9 to P20 are drawn under the mark
        console.mouse({MouseReport::Kind::press, 2, row, 1});
        console.mouse({MouseReport::Kind::release, 2, row, 1});
        EXPECT_EQ(run_loop(menu), chosen) << row;
    }
}

}  // namespace
