// What the field line editor shows: names right-aligned before the colon, values from column
// 19, the current field lit, the cursor and its shape, and the rows add and copy redraw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "input/mymouse.h"
#include "lineedit/field_editor.h"
#include "support/test_support.h"

namespace {

using namespace std::string_literals;

// A scratch directory holds the path of menu.dat, so a test can put menu.fld beside it. The
// console is a member and so outlives edit(): the screen left when the editor returns can still be
// checked.
struct ScreenEdit : ::testing::Test {
    Menu menu;
    HeadlessConsole console;
    ScratchDir dir;

    void SetUp() override {
        mymouse_state_reset();  // no button left down by an earlier test
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
        std::strcpy(menu.content.data_file, dir.path("menu.dat").c_str());
    }

    // The editor changes the buffer in place, so the line is copied into one of kLineSize bytes
    // with room to grow. At most kLineSize - 1 bytes are copied into the zeroed buffer, which
    // keeps it terminated.
    std::string edit(const std::string& line) {
        char buffer[kLineSize] = {};
        line.copy(buffer, sizeof buffer - 1);
        field_editor(menu.options, menu.content.data_file, buffer, sizeof buffer);
        return buffer;
    }
};

// 名前 takes four columns, so 13 blanks bring it to column 17, the colon stands in 18 and the value
// starts in 19.
TEST_F(ScreenEdit, NamesStandRightAlignedBeforeTheColonAndValuesFromColumn19) {
    write_file(dir.path("menu.fld"), "名前\nabcdefghijklmnopqrstu\n"_sj);
    console.keys("\r");
    // The two blanks after menu make no empty field: cd\bin is still the second field, on row 6.
    edit("menu  cd\\bin x\n");
    EXPECT_EQ(console.row_text(5), "             名前:menu"_sj);
    // A name longer than 17 bytes is seen up to column 18.
    EXPECT_EQ(console.row_text(6), "abcdefghijklmnopqrcd\\bin");
    // The names file has two lines, so the third field gets the default name with its number
    // counted from 1.
    EXPECT_EQ(console.row_text(7), "         ﾌｨｰﾙﾄﾞ 3:x"_sj);
    EXPECT_EQ(console.row_text(8), "");
    EXPECT_EQ(console.colour_at(1, 5), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(18, 5), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(19, 5), bar_attribute(menu.options.highlight_colour));
    EXPECT_EQ(console.colour_at(19, 7), menu.options.normal_colour);
}

TEST_F(ScreenEdit, TheNamesFileBesideARelativePathIsFound) {
    write_file(dir.path("menu.fld"), "label\n");
    // With the leading slash replaced by "./", the path resolves only from the root, hence the
    // chdir.
    std::string relative = "./" + dir.path("menu.dat").substr(1);
    ASSERT_EQ(chdir("/"), 0);
    std::strcpy(menu.content.data_file, relative.c_str());
    console.keys("\r");
    edit("a\n");
    EXPECT_EQ(console.row_text(5), "            label:a");
}

TEST_F(ScreenEdit, TheCurrentFieldIsLitAndTheCursorFollowsThePosition) {
    // The s suffix keeps the zero byte that starts each extended key; a plain C string would end
    // there.
    console.keys("\0\x50\0\x4F\r"s);  // Down, End
    edit("ab 表c\n"_sj);
    EXPECT_EQ(console.colour_at(19, 5), menu.options.normal_colour);
    EXPECT_EQ(console.colour_at(19, 6), bar_attribute(menu.options.highlight_colour));
    // End puts the position after 表 (two bytes) and c (one), so the cursor is at 19 + 3 = 22.
    EXPECT_EQ(wherex(), 18 + 4);
    EXPECT_EQ(wherey(), 6);
    EXPECT_EQ(console.cursor_type(), 3);
}

TEST_F(ScreenEdit, OverwriteModeShowsTheBlockCursor) {
    console.keys("\0\x52\r"s);
    edit("ab\n");
    EXPECT_EQ(console.cursor_type(), 1);
}

TEST_F(ScreenEdit, TheValueShowsTypedDoubleByteText) {
    console.keys("漢X"_sj).pause(100);
    console.keys("\r");
    edit("ab\n");
    // Five columns cover 漢 (two), X and the old ab, which typing in insert mode pushed right.
    EXPECT_EQ(console.text(19, 5, 5), "漢Xab"_sj);
}

TEST_F(ScreenEdit, AddFieldDrawsTheNewRowAndTheMovedFields) {
    console.keys("\0\x51\r"s);  // PgDn on field 0
    edit("a b c\n");
    // Default names go by row, not by value: b moves from the second row to the third and is now
    // shown under number 3.
    EXPECT_EQ(console.row_text(6), "         ﾌｨｰﾙﾄﾞ 2:"_sj);
    EXPECT_EQ(console.row_text(7), "         ﾌｨｰﾙﾄﾞ 3:b"_sj);
    EXPECT_EQ(console.row_text(8), "         ﾌｨｰﾙﾄﾞ 4:c"_sj);
    EXPECT_EQ(console.colour_at(19, 8), menu.options.normal_colour);
}

TEST_F(ScreenEdit, CopyFieldDrawsEveryMovedRowWithItsName) {
    write_file(dir.path("menu.fld"), "one\ntwo\nthree\n");
    console.with_mouse();
    init_Mouse();
    console.move_to(10, 10).pause(200);
    // Two left clicks while the right button is held copy the current field. The pause of 200 ms
    // outlasts the double-click window before Enter is read.
    console.press(2).click(1).click(1).release(2).pause(200).keys("\r");
    EXPECT_EQ(edit("a b\n"), "a a b\n");
    EXPECT_EQ(console.row_text(5), "              one:a");
    EXPECT_EQ(console.row_text(6), "              two:a");
    // The names stay on their rows while the values move down, so b now stands beside three.
    EXPECT_EQ(console.row_text(7), "            three:b");
    EXPECT_EQ(console.colour_at(19, 6),
              bar_attribute(menu.options.highlight_colour));  // the lower copy is current
}

}  // namespace
