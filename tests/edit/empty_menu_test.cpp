// A menu file without items: the menu says so, and Ins adds the first item to the file.
#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "edit/edit_commands.h"
#include "edit_fixture.h"
#include "input/mymouse.h"
#include "screen/do_loop.h"

namespace {

TEST_F(EditTest, InsAddsTheFirstItemOfAnEmptyMenu) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    // The added line takes the line end the file already uses, and a plain LF in an empty file.
    const Case cases[] = {
        {"empty file", "", "New run it\n"},
        {"comments only", " a comment\r\n\r\n", " a comment\r\n\r\nNew run it\r\n"},
        {"titles only", "#Title\n$End\n", "#Title\n$End\nNew run it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessConsole keys;
        mymouse_state_reset();
        install_edit_commands();
        load(c.before);
        // The script holds Ins, the text and Enter, so the throw comes from do_loop asking for the
        // next key, with the menu drawn.
        keys.scan(kScanInsert).keys("New run it\r");
        EXPECT_THROW(do_loop(menu), ScriptRanDry);
        EXPECT_EQ(file(), c.after);
        EXPECT_EQ(menu.content.entry_count[0], 1);
        EXPECT_EQ(menu.cursor.i, 1);
        // Titles are drawn first: with one title the new item is on row 2, and behind one end
        // title the notice must be gone from row 4.
        const int row = menu.content.title_count + 1;
        EXPECT_EQ(keys.row_text(row), " 1:New");
        EXPECT_EQ(keys.colour_at(1, row), bar_attribute(menu.options.highlight_colour));
        EXPECT_EQ(keys.row_text(row + menu.content.end_title_count + 1).find("項目がありません"_sj),
                  std::string::npos);
    }
}

}  // namespace
