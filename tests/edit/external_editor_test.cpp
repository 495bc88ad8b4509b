// The external editor: the command handed to the shell, the reload and the move to the parents.
#include <cstdlib>
#include <optional>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "edit/edit_commands.h"
#include "edit_fixture.h"

namespace {

const std::string kMenu = "A a\r\n/a1\r\nB b\r\n/b1\r\nC c\r\n/c1\r\n";
const std::string kPrefix = "exec </dev/tty >/dev/tty 2>&1; ";

TEST_F(EditTest, WithoutAnEditorOnlyTheCursorShapeChanges) {
    load(kMenu);
    at(3, 1);
    external_editor(menu);
    EXPECT_TRUE(console.commands.empty());
    EXPECT_EQ(console.cursor_type(), 1);
    EXPECT_EQ(menu.cursor.lev, 3);
    EXPECT_EQ(menu.cursor.i, 1);
}

TEST_F(EditTest, EditorGetsThePathAsOneArgument) {
    const std::pair<const char*, const char*> paths[] = {
        {"main.dat", "main.dat'"},
        {"a b;c.dat", "a b;c.dat'"},
        {"it's $(x).dat", "it'\\''s $(x).dat'"},
    };
    for (const auto& [name, quoted_tail] : paths) {
        load(kMenu, name);
        std::strcpy(menu.options.editor_command, "vi -c 'set nu'");
        console.commands.clear();
        external_editor(menu);
        ASSERT_EQ(console.commands.size(), 1u);
        EXPECT_EQ(console.commands[0],
                  kPrefix + "vi -c 'set nu' '" + dir.dir() + "/" + quoted_tail);
    }
}

TEST_F(EditTest, EditorReloadsAndReturnsToTheParentThatWasOpen) {
    struct Case {
        int lev, i, i_after;
    };
    for (Case c : {Case{3, 1, 3}, Case{0, 2, 2}}) {
        load(kMenu);
        std::strcpy(menu.options.editor_command, "ed");
        at(c.lev, c.i);
        write_file(data, "#new title\r\n" + kMenu + "D d\r\n");  // what the editor left
        external_editor(menu);
        EXPECT_EQ(menu.cursor.lev, 0);
        EXPECT_EQ(menu.cursor.i, c.i_after);
        EXPECT_EQ(menu.content.entry_count[0], 4);
        EXPECT_EQ(menu.content.title_count, 1);
        EXPECT_EQ(console.row_text(1), "new title");
    }
}

TEST_F(EditTest, NothingRunsWhenEditorAndPathPassTheCommandBuffer) {
    load(kMenu);
    std::string editor(244 - std::strlen(menu.content.data_file), 'e');
    std::strcpy(menu.options.editor_command, editor.c_str());
    external_editor(menu);
    EXPECT_EQ(console.commands.size(), 1u);  // 244 bytes together still fit
    std::strcat(menu.options.editor_command, "e");
    at(2, 1);
    external_editor(menu);
    EXPECT_EQ(console.commands.size(), 1u);
    EXPECT_EQ(menu.cursor.lev, 2);
}

// The environment's editor variables for one test, put back as they were afterwards.
class EditorEnvironment {
  public:
    EditorEnvironment(const char* visual, const char* editor) {
        set("VISUAL", visual);
        set("EDITOR", editor);
    }
    ~EditorEnvironment() {
        set("VISUAL", kept_[0] ? kept_[0]->c_str() : nullptr);
        set("EDITOR", kept_[1] ? kept_[1]->c_str() : nullptr);
    }

  private:
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    static std::optional<std::string> get(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::optional<std::string> kept_[2] = {get("VISUAL"), get("EDITOR")};
};

// F4 without option e: the user's editor, as a shell runs $VISUAL or $EDITOR, then the reload
// and the move to the parents as with option e. The gesture keeps to option e alone.
TEST_F(EditTest, F4WithoutAnEditorOpensTheUsersOwn) {
    struct Case {
        const char* visual;
        const char* editor;
        const char* option_e;
        const char* runs;
    };
    const Case cases[] = {
        {"code -w", "nano", "", "code -w"},
        {"", "nano -R", "", "nano -R"},
        {nullptr, "nano", "", "nano"},
        {nullptr, nullptr, "", "\"$(command -v sensible-editor || echo vi)\""},
        {"", "", "", "\"$(command -v sensible-editor || echo vi)\""},
        {"code -w", "nano", "ed", "ed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs);
        EditorEnvironment environment(c.visual, c.editor);
        load(kMenu);
        std::strcpy(menu.options.editor_command, c.option_e);
        at(3, 1);
        write_file(data, kMenu + "D d\r\n");  // what the editor left
        console.commands.clear();
        external_editor_by_key(menu);
        ASSERT_EQ(console.commands.size(), 1u);
        EXPECT_EQ(console.commands[0], kPrefix + c.runs + " '" + data + "'");
        EXPECT_EQ(menu.content.entry_count[0], 4);
        EXPECT_EQ(menu.cursor.lev, 0);
        EXPECT_EQ(menu.cursor.i, 3);
    }
    EditorEnvironment environment("code -w", "nano");
    menu.options.editor_command[0] = '\0';
    console.commands.clear();
    external_editor(menu);
    EXPECT_TRUE(console.commands.empty());
}

// A shell that cannot find or run the editor answers 127 or 126: the screen says so until a
// key, and the menu comes back. An editor that ran and failed is not reported.
TEST_F(EditTest, AnEditorThatCannotBeStartedSaysSo) {
    const std::pair<int, bool> statuses[] = {
        {127 << 8, true}, {126 << 8, true}, {-1, true}, {1 << 8, false}, {0, false}};
    for (const auto& [status, reported] : statuses) {
        SCOPED_TRACE(status);
        HeadlessConsole keys;
        EditorEnvironment environment("no-such-editor", nullptr);
        load(kMenu);
        keys.command_status = status;
        if (reported) {
            EXPECT_THROW(external_editor_by_key(menu), ScriptRanDry);
            EXPECT_EQ(keys.row_text(1), "エディタを起動できませんでした。"_sj);
            EXPECT_EQ(keys.row_text(2), "no-such-editor");
            keys.key('x');
        }
        external_editor_by_key(menu);
        EXPECT_EQ(keys.row_text(1), " 1:A");
        EXPECT_TRUE(keys.script_done());
    }
}

}  // namespace
