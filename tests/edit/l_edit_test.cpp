// The external editor: the command handed to the shell, the reload and the move to the parents.
#include "console/conio.h"
#include "edit/edit_commands.h"
#include "edit_fixture.h"

namespace {

// Three parents with one child each, so a test's level and entry numbers pick a distinct line:
// level 3, entry 1 is /c1.
const std::string kMenu = "A a\r\n/a1\r\nB b\r\n/b1\r\nC c\r\n/c1\r\n";
// The redirections tie the shell to the terminal, so an editor works even when the program's own
// streams lead elsewhere.
const std::string kPrefix = "exec </dev/tty >/dev/tty 2>&1; ";

TEST_F(EditTest, WithoutAnEditorOnlyTheCursorShapeChanges) {
    load(kMenu);
    at(3, 1);
    l_edit();
    EXPECT_TRUE(console.commands.empty());
    EXPECT_EQ(console.cursor_type(), 1);
    EXPECT_EQ(menu.lev, 3);
    EXPECT_EQ(menu.i, 1);
}

TEST_F(EditTest, EditorGetsThePathAsOneArgument) {
    // Each tail ends in the quote opened before the directory. A quote inside the name closes the
    // string, adds an escaped quote and opens it again, so $(x) and ; stay plain text.
    const std::pair<const char*, const char*> paths[] = {
        {"main.dat", "main.dat'"},
        {"a b;c.dat", "a b;c.dat'"},
        {"it's $(x).dat", "it'\\''s $(x).dat'"},
    };
    for (const auto& [name, quoted_tail] : paths) {
        load(kMenu, name);
        std::strcpy(menu.editer, "vi -c 'set nu'");
        console.commands.clear();
        l_edit();
        ASSERT_EQ(console.commands.size(), 1u);
        EXPECT_EQ(console.commands[0],
                  kPrefix + "vi -c 'set nu' '" + dir.dir() + "/" + quoted_tail);
    }
}

TEST_F(EditTest, EditorReloadsAndReturnsToTheParentThatWasOpen) {
    struct Case {
        int lev, i, i_after;
    };
    // From child 1 of parent 3 the cursor goes to parent 3; from the parent level it stays on
    // entry 2.
    for (Case c : {Case{3, 1, 3}, Case{0, 2, 2}}) {
        load(kMenu);
        std::strcpy(menu.editer, "ed");
        at(c.lev, c.i);
        write_file(data, "#new title\r\n" + kMenu + "D d\r\n");  // what the editor left
        l_edit();
        EXPECT_EQ(menu.lev, 0);
        EXPECT_EQ(menu.i, c.i_after);
        EXPECT_EQ(menu.l_max[0], 4);
        EXPECT_EQ(menu.titles, 1);
        EXPECT_EQ(console.row_text(1), "new title");
    }
}

TEST_F(EditTest, NothingRunsWhenEditorAndPathPassTheCommandBuffer) {
    load(kMenu);
    // The appended e makes 245 bytes, which must neither run nor move the cursor.
    std::string editor(244 - std::strlen(menu.data_file), 'e');
    std::strcpy(menu.editer, editor.c_str());
    l_edit();
    EXPECT_EQ(console.commands.size(), 1u);  // 244 bytes together still fit
    std::strcat(menu.editer, "e");
    at(2, 1);
    l_edit();
    EXPECT_EQ(console.commands.size(), 1u);
    EXPECT_EQ(menu.lev, 2);
}

}  // namespace
