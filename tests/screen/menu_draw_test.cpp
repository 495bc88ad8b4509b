/*
 * Draws menus on a headless console and reads the cells back to check the left column, the child
 * column and the selection bar. A test fills a Menu from a shape or through read_data, calls
 * type_oya for the left column and ko_print for one parent's children; re_print then redraws
 * according to menu.cursor. type_oya has to come first, because it clears the screen and would
 * wipe a child column already drawn.
 */
#include "screen/menu_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "menu/read_data.h"
#include "screen/menu_fixture.h"
#include "support/test_support.h"
#include "support/two_encodings.h"

namespace {

// Title on row 1, parents on rows 2-4, end title on row 5; the child column's range reaches
// row most_children + end_title_count + 2 = 13.
MenuShape ten_three_none() {
    return {{"Title"}, {{"A", numbered("a", 10)}, {"B", numbered("b", 3)}, {"C", {}}}, {"End"}};
}

// Reads columns 21 to 80 without the trailing blanks. On a blank row find_last_not_of returns
// npos, and npos + 1 wraps to 0, so the whole text is erased and the result is empty.
std::string child_text(const HeadlessConsole& console, int row) {
    std::string text = console.text(21, row, 60);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Leaves an x at column 21 of each row: a clearing shows by the marks it removes, its limit by the
// first mark that survives.
void mark_child_rows(int from, int to) {
    for (int row = from; row <= to; ++row) {
        gotoxy(21, row);
        cprintf("x");
    }
}

TEST(TypeOya, DrawsTheLeftColumnOnAClearedScreenWithTheCursorHidden) {
    Menu menu;
    HeadlessConsole console;
    load_shape(menu, ten_three_none());
    // Old text for type_oya to clear: were it left, the rows compared below would end in an x.
    mark_child_rows(1, 20);
    type_oya(menu);
    EXPECT_EQ(console.cursor_type(), 0);
    const std::string rows[] = {"Title", " 1:A", " 2:B", " 3:C", "End", ""};
    const int colours[] = {6, 3, 3, 3, 6};
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(console.row_text(row), rows[row - 1]) << row;
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(console.colour_at(1, row), colours[row - 1]);
    EXPECT_EQ(console.row_text(13), "");
}

TEST(KoPrint, DrawsHeadingChildrenAndEndTitlesNumberedInTwoColumns) {
    Menu menu;
    HeadlessConsole console;
    load_shape(menu, ten_three_none());
    type_oya(menu);
    ko_print(menu, 1);
    EXPECT_EQ(child_text(console, 1), "★ A ★"_sj);
    EXPECT_EQ(console.colour_at(21, 1), 6);
    EXPECT_EQ(child_text(console, 2), " 1:a1");
    EXPECT_EQ(child_text(console, 10), " 9:a9");
    EXPECT_EQ(child_text(console, 11), "10:a10");
    for (int row = 2; row <= 11; ++row) EXPECT_EQ(console.colour_at(21, row), 3) << row;
    EXPECT_EQ(child_text(console, 12), "End");
    EXPECT_EQ(console.colour_at(21, 12), 6);
    EXPECT_EQ(console.row_text(2), " 1:A                 1:a1");
}

TEST(KoPrint, AShorterListClearsWhatTheLongerOneLeftDownToItsRange) {
    Menu menu;
    HeadlessConsole console;
    load_shape(menu, ten_three_none());
    type_oya(menu);
    ko_print(menu, 1);
    // Row 13 is the last of the clearing range and row 14 the first beyond it, so one mark must go
    // and the other stay.
    mark_child_rows(13, 14);
    ko_print(menu, 2);
    EXPECT_EQ(child_text(console, 1), "★ B ★"_sj);
    EXPECT_EQ(child_text(console, 4), " 3:b3");
    EXPECT_EQ(child_text(console, 5), "End");
    for (int row = 6; row <= 13; ++row) EXPECT_EQ(child_text(console, row), "") << row;
    EXPECT_EQ(child_text(console, 14), "x");
}

// Without children there is no heading or end title either, and the clearing stops at row
// most_children + end_title_count + 1 = 10 + 1 + 1 = 12.
TEST(KoPrint, AParentWithoutChildrenOnlyClearsTheColumnOneRowShort) {
    Menu menu;
    HeadlessConsole console;
    load_shape(menu, ten_three_none());
    type_oya(menu);
    ko_print(menu, 1);
    mark_child_rows(13, 13);
    ko_print(menu, 3);
    for (int row = 1; row <= 12; ++row) EXPECT_EQ(child_text(console, row), "") << row;
    EXPECT_EQ(child_text(console, 13), "x");
    EXPECT_EQ(console.row_text(2), " 1:A");
}

TEST(KoPrint, WithoutEndTitlesTheClearingStartsRightBelowTheLastChild) {
    Menu menu;
    HeadlessConsole console;
    // Here most_children is 3 and there are no end titles, so the range ends at row 3 + 0 + 2 = 5.
    // B's single child is on row 2, which leaves rows 3 to 5 to clear.
    load_shape(menu, {{}, {{"A", numbered("a", 3)}, {"B", numbered("b", 1)}}, {}});
    type_oya(menu);
    ko_print(menu, 1);
    mark_child_rows(6, 6);
    ko_print(menu, 2);
    EXPECT_EQ(child_text(console, 2), " 1:b1");
    for (int row = 3; row <= 5; ++row) EXPECT_EQ(child_text(console, row), "") << row;
    EXPECT_EQ(child_text(console, 6), "x");
}

// Left-column text past column 20 is cut on the child column's rows only.
TEST(KoPrint, LongLeftColumnTextIsCutAtColumnTwentyOnTheChildColumnsRows) {
    Menu menu;
    HeadlessConsole console;
    const std::string long_text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    MenuShape shape{{long_text}, {{"A", numbered("a", 2)}}, {}};
    for (int k = 0; k < 5; ++k) shape.parents.push_back({long_text, {}});
    load_shape(menu, shape);  // a parent without children clears rows 1 to 3
    type_oya(menu);
    EXPECT_EQ(console.row_text(1), long_text);
    ko_print(menu, 2);
    EXPECT_EQ(console.row_text(1), long_text.substr(0, 20));
    // The number's three characters count towards the twenty columns, so the label keeps 17
    // letters, A to Q. Parent 6 on row 7 lies below the cleared rows and stays whole.
    EXPECT_EQ(console.row_text(3), (" 2:" + long_text).substr(0, 20));
    EXPECT_EQ(console.row_text(7), " 6:" + long_text);
}

// A title line keeps its line end in the model; drawn on the last row it must not scroll.
TEST(TypeOya, ATitleOnTheLastRowAndRowsBelowTheScreenLeaveTheScreenInPlace) {
    Menu menu;
    // With 5 rows the end title falls on the last row, with 4 it falls below the screen. A scroll
    // in either case would push the title off row 1.
    for (int rows : {5, 4}) {
        SCOPED_TRACE(rows);
        HeadlessConsole console(rows);
        load_shape(menu, ten_three_none());
        type_oya(menu);
        ko_print(menu, 1);
        EXPECT_EQ(console.row_text(1), "Title               ★ A ★"_sj);
        EXPECT_EQ(console.row_text(4).substr(0, 4), " 3:C");
        // The ten children do not fit: their window ends over the end title.
        EXPECT_EQ(console.row_text(5), rows == 5 ? "End                 End" : "");
    }
}

// Menu and console are members, so both exist before SetUp draws the left column. The three
// colours differ, which lets an attribute tell whether a cell was drawn as heading, plain item or
// bar.
class RePrint : public testing::Test {
  protected:
    void SetUp() override {
        load_shape(menu, ten_three_none());
        menu.options.normal_colour = 5;
        menu.options.low_colour = 2;
        menu.options.highlight_colour = 14;
        type_oya(menu);
    }
    Menu menu;
    HeadlessConsole console;
};

TEST_F(RePrint, InAChildListRedrawsTheTwoRowsAtColumnTwentyOne) {
    ko_print(menu, 1);
    menu.cursor.lev = 1;
    menu.cursor.pi = 1;
    menu.cursor.i = 10;
    re_print(menu);
    EXPECT_EQ(child_text(console, 2), " 1:a1");
    EXPECT_EQ(console.colour_at(21, 2), 2);
    EXPECT_EQ(child_text(console, 11), "10:a10");
    EXPECT_EQ(console.colour_at(21, 11), bar_attribute(14));
    EXPECT_EQ(console.colour_at(1, 2), 2);  // the left column is not touched
}

TEST_F(RePrint, WhenThePreviousRowIsTheCursorRowItEndsLit) {
    ko_print(menu, 1);
    menu.cursor.lev = 1;
    // Both redraws hit row 4, so the bar has to be drawn after the plain row; the other order
    // would leave the item in the low colour.
    menu.cursor.pi = menu.cursor.i = 3;
    re_print(menu);
    EXPECT_EQ(child_text(console, 4), " 3:a3");
    EXPECT_EQ(console.colour_at(21, 4), bar_attribute(14));
}

TEST_F(RePrint, OnTheParentLevelTheChildColumnFollowsTheCursor) {
    menu.cursor.lev = 0;
    menu.cursor.pi = 1;
    menu.cursor.i = 2;
    // On level 0 re_print also redraws the child column, here for B, with no ko_print call from
    // the test. Parent 2 is on row 3 because the title takes row 1.
    re_print(menu);
    EXPECT_EQ(console.row_text(2), " 1:A                 1:b1");
    EXPECT_EQ(console.colour_at(1, 2), 2);
    EXPECT_EQ(console.row_text(3).substr(0, 4), " 2:B");
    EXPECT_EQ(console.colour_at(1, 3), bar_attribute(14));
    EXPECT_EQ(child_text(console, 1), "★ B ★"_sj);
    EXPECT_EQ(console.colour_at(21, 1), 5);
    menu.cursor.pi = 2;
    menu.cursor.i = 3;
    re_print(menu);
    EXPECT_EQ(console.row_text(2), " 1:A");
    EXPECT_EQ(console.row_text(3), " 2:B");
}

// The bar's text alone has a background, in the bar's colour even when that is the screen's own
// black; the rest of its row is not the bar.
TEST(Bar, IsTheOnlyTextOnABackground) {
    for (int colour : {7, 0, 3}) {
        SCOPED_TRACE(colour);
        Menu menu;
        HeadlessConsole console;
        load_shape(menu, ten_three_none());
        menu.options.highlight_colour = colour;
        menu.options.low_colour = colour;  // the same text colour as the other items
        type_oya(menu);
        menu.cursor.pi = 1;
        menu.cursor.i = 2;
        re_print(menu);
        // Collects the characters of the cells whose attribute has a background bit (mask 0x70).
        // One lit cell too many, even a blank one, would make the string differ from the item's
        // four characters.
        std::string lit;
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x)
                if ((console.colour_at(x, y) & 0x70) != 0) lit += console.text(x, y, 1);
        EXPECT_EQ(lit, " 2:B");
        EXPECT_EQ(console.colour_at(1, 3), bar_attribute(colour));
    }
}

}  // namespace

namespace {

// Every cell of the screen, as the terminal renderer gets it.
std::vector<std::string> screen_rows(const HeadlessConsole& console) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(console.text(1, row, 80));
    return rows;
}

// A menu shows identically from either encoding: the same cells, labels cut alike.
TEST(MenuScreen, TheSameInBothEncodings) {
    Menu menu;
    const std::string file =
        "#  メニュー$\r\n<ファイル一覧を見る長いラベルです表示されますか> ls\r\n"_sj
        "/子 echo\r\n/ｶﾀｶﾅ x\r\n親２ x\r\n//\r\n$終わり ★\r\n"_sj;
    std::vector<std::string> shift_jis;
    // The Shift-JIS pass must come first, because it stores the rows that the other forms are
    // compared with. Each pass has its own console, scratch directory and fresh Menu, so nothing
    // carries over.
    for (FileForm form : kFileForms) {
        SCOPED_TRACE(form_name(form));
        HeadlessConsole console;
        ScratchDir dir;
        write_file(dir.path("menu.dat"), in_form(file, form));
        menu = Menu{};
        std::strcpy(menu.options.title_replacement, "R");
        std::strcpy(menu.content.data_file, dir.path("menu.dat").c_str());
        read_data(menu.content, menu.options, menu.content.data_file);
        type_oya(menu);
        ko_print(menu, 2);
        if (form == FileForm::shift_jis) {
            shift_jis = screen_rows(console);
            EXPECT_EQ(console.row_text(1), "  メニューR         ★ 親２ ★"_sj);
        } else {
            EXPECT_EQ(screen_rows(console), shift_jis);
        }
    }
}

// Marks hold the grid: a wide one in two cells, a narrow one in one, never a raw byte.
TEST(MenuScreen, MarksOfAUtf8MenuKeepTheGrid) {
    Menu menu;
    HeadlessConsole console;
    ScratchDir dir;
    write_file(dir.path("menu.dat"), "#😀é\u202Eab\n<表😀é> x\n/c\u200Bd x\n$\u0085end\n");
    std::strcpy(menu.content.data_file, dir.path("menu.dat").c_str());
    read_data(menu.content, menu.options, menu.content.data_file);
    type_oya(menu);
    ko_print(menu, 1);
    // The title fills 2 + 1 + 1 + 2 = 6 cells, so 14 blanks follow before the child column at 21.
    EXPECT_EQ(console.row_text(1), "〓??ab              ★ <表〓?> ★"_sj);
    EXPECT_EQ(console.row_text(2), " 1:<表〓?>           1:c?d"_sj);
    EXPECT_EQ(console.row_text(3), "?end                ?end");
}

}  // namespace
