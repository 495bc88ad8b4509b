// Editing an item's line: the banner, the field editor on the line read back from the file,
// the result rows, the confirmation by key or button, and the replace in the data file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "edit/edit_commands.h"
#include "edit_fixture.h"
#include "input/mymouse.h"
#include "support/two_encodings.h"
#include "support/utf8_text.h"

namespace {

using namespace std::string_literals;

// The two blanks in the line of B show whether editing another line leaves this one byte for byte
// as it was.
const std::string kMenu = "#title\r\nA cmd a\r\n/a1 x\r\nB  b\r\n";

class ItemEditor : public EditTest {
  protected:
    // Tests that loop over cases call this again: the mouse state is cleared, while console and
    // menu stay the same objects.
    void SetUp() override {
        EditTest::SetUp();
        mymouse_state_reset();
        menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    }
    void mouse() {
        console.with_mouse();
        init_Mouse();
        // The console plays its script in order, so mouse() has to come before the keys and clicks
        // that are to follow the pause.
        console.move_to(10, 10).pause(200);
    }
};

TEST_F(ItemEditor, ShowsTheBannerTheLineAndTheResultRows) {
    load(kMenu);
    at(0, 1);
    std::strcpy(menu.options.title_replacement, "MENU");
    // X goes in front of A in the first field and Enter ends the edit. No answer is scripted, so
    // the command throws at the question with its screen still up.
    console.keys("X\r");
    EXPECT_THROW(item_editor(menu), ScriptRanDry);  // waiting for the answer
    EXPECT_EQ(console.row_text(1),
              " ---- 項目の編集:MENU---------------------------------------------"_sj);
    // The banner takes 17 columns before the replacement: six for the blanks and dashes, ten for
    // five double-width characters, one for the colon. MENU fills 18 to 21 and the dashes go on at
    // 22.
    EXPECT_EQ(console.colour_at(18, 1), menu.options.highlight_colour);
    EXPECT_EQ(console.colour_at(22, 1), menu.options.normal_colour);
    EXPECT_EQ(console.row_text(2),
              " １文字削除: <R>+<R>  上書/挿入 SW: <R>         編集 終了: <L>"_sj);
    EXPECT_EQ(console.row_text(3),
              " ﾌｨｰﾙﾄﾞ[追加:<R<L>> ｺﾋﾟｰ:<R<L><L>> 消<R<L><L><L>>] FEP:<M>or<L<R>>"_sj);
    EXPECT_EQ(console.row_text(4),
              " ---- キー: 中止 Esc  編集 終了 RET -------------------------------"_sj);
    EXPECT_EQ(console.row_text(5), "         ﾌｨｰﾙﾄﾞ 1:XA"_sj);
    EXPECT_EQ(console.row_text(6), "         ﾌｨｰﾙﾄﾞ 2:cmd"_sj);
    EXPECT_EQ(console.row_text(10), "ﾃﾞｰﾀ：XA cmd a"_sj);
    EXPECT_EQ(console.colour_at(1, 10), menu.options.highlight_colour);
    EXPECT_EQ(console.row_text(11), " 編集結果を登録します。"_sj);
    EXPECT_EQ(console.row_text(12), " ( 登録する <L> or RET   登録を中止する<R> or AnyKey)"_sj);
    EXPECT_EQ(console.colour_at(2, 12), menu.options.low_colour);
    EXPECT_EQ(console.cursor_type(), 0);
    EXPECT_EQ(file(), kMenu);
}

struct Answer {
    const char* what;
    bool with_mouse;
    std::string keys;  // after the edit has ended
    int button;        // clicked when no key answers
    bool stored;
};

TEST_F(ItemEditor, EnterOrTheLeftButtonStoresAnyOtherKeyOrTheRightButtonDeclines) {
    const Answer answers[] = {
        {"Enter", false, "\r", 0, true},
        {"another key", false, "n", 0, false},
        {"Ctrl-J is not Enter", false, "\n", 0, false},
        {"left button", true, "", 1, true},
        {"right button", true, "", 2, false},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        SetUp();
        load(kMenu);
        at(0, 1);
        if (a.with_mouse) mouse();
        // The Enter after X only ends the edit; a.keys or the click then answers the question.
        // Ctrl-J sends 0Ah, not the 0Dh of Enter, and so declines.
        console.keys("X\r" + a.keys);
        if (a.button) console.click(a.button);
        item_editor(menu);
        EXPECT_EQ(file(), a.stored ? "#title\r\nXA cmd a\r\n/a1 x\r\nB  b\r\n" : kMenu);
        EXPECT_STREQ(menu.content.item[0][1], a.stored ? "XA" : "A");
        EXPECT_EQ(console.row_text(5).find("ﾌｨｰﾙﾄﾞ"_sj), std::string::npos);  // the menu again
    }
}

TEST_F(ItemEditor, AnIbmKeyDeclinesOnItsFirstCodeAndLeavesTheSecond) {
    load(kMenu);
    at(0, 1);
    // The s suffix keeps the zero byte in the string. That zero declines, being other than Enter,
    // and 48h, the letter H, is left for the next reader.
    console.keys("X\r\0H"s);
    item_editor(menu);
    EXPECT_EQ(file(), kMenu);
    EXPECT_EQ(getch(), 'H');
}

// Esc in the field editor abandons the edit: no question, the file as it was, the menu back
// with the child list open; the keys after it reach the menu.
TEST_F(ItemEditor, EscAbandonsTheEdit) {
    load(kMenu);
    at(1, 1);
    // X and Y go into the first field, Down (00 50) leads to the next one and Z goes there; Esc
    // drops the changes in both.
    console.keys(
        "XY\0\x50Z\x1b"
        "k"s);
    item_editor(menu);
    EXPECT_EQ(file(), kMenu);
    EXPECT_EQ(console.row_text(2).rfind(" 1:A", 0), 0u);
    EXPECT_NE(console.row_text(2).find("1:a1"), std::string::npos);
    EXPECT_EQ(console.cursor_type(), 0);
    EXPECT_EQ(getch(), 'k');
}

TEST_F(ItemEditor, AChildsLineIsEditedAndItsParentKeepsIt) {
    load(kMenu);
    at(1, 1);
    // Down goes from a1 to the field x and End behind it, so 2 makes x2. The literal is split
    // because \x4F2 would be read as one escape. The first Enter ends the edit, the second stores
    // it.
    console.keys(
        "\0\x50\0\x4F"
        "2\r\r"s);  // Down, End, "2"
    item_editor(menu);
    EXPECT_EQ(file(), "#title\r\nA cmd a\r\n/a1 x2\r\nB  b\r\n");
    EXPECT_EQ(menu.content.entry_count[1], 1);
}

TEST_F(ItemEditor, AParentWithChildrenKeepsThemAndTheStoredLineKeepsItsBlanks) {
    load(kMenu);
    at(0, 2);
    console.keys("\r\r");  // unchanged, stored: nothing is written
    item_editor(menu);
    EXPECT_EQ(file(), kMenu);
    at(0, 1);
    console.keys("\0\x53Z\r\r"s);  // Del, "Z"
    item_editor(menu);
    EXPECT_EQ(file(), "#title\r\nZ cmd a\r\n/a1 x\r\nB  b\r\n");
    EXPECT_STREQ(menu.content.item[1][1], "a1");
}

// Storing writes the edited fields and nothing else: the blank runs, tabs and trailing blanks
// of the command stay, and an edit that changed nothing leaves the file and its time alone.
TEST_F(ItemEditor, StoringChangesOnlyWhatWasEdited) {
    const std::string line = "<x> printf '%s  %s|\\n' a\tb   c  ";
    struct Case {
        const char* name;
        std::string keys;
        std::string after;
    };
    const std::string down{'\0', 0x50}, del{'\0', 0x53};
    // The line has six fields, as a tab does not part two of them: a, tab and b are the fifth, c
    // the sixth. Five Downs from <x> therefore reach c. In the last case four Downs reach the
    // fifth field, PgDn (00 51) adds an empty one behind it and z is typed there; one blank comes
    // before z, and the three before c stay.
    const Case cases[] = {
        {"unchanged", "\r\r", line},
        {"typed and taken back", "Q\b\r\r", line},
        {"one field", down + down + down + down + down + del + "d\r\r",
         "<x> printf '%s  %s|\\n' a\tb   d  "},
        {"a field added", down + down + down + down + "\0\x51"s + down + "z\r\r",
         "<x> printf '%s  %s|\\n' a\tb z   c  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load("#t\r\n" + line + "\r\nB b\r\n");
        struct stat before;
        ASSERT_EQ(::stat(data.c_str(), &before), 0);
        ::usleep(20000);  // a write would show in the time of change
        at(0, 1);
        console.keys(c.keys);
        item_editor(menu);
        EXPECT_TRUE(console.script_done());
        EXPECT_EQ(file(), "#t\r\n" + c.after + "\r\nB b\r\n");
        struct stat after;
        ASSERT_EQ(::stat(data.c_str(), &after), 0);
        // This also holds for the text typed and taken back. An unchanged inode shows that no new
        // file was put in this one's place, which equal bytes alone would not.
        if (c.after == line) {
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
    }
}

TEST_F(ItemEditor, TheItemOnTheFirstLineAndALastLineWithoutLineEnd) {
    // The last line has no line end; once edited, it is stored with the CRLF that the line above
    // uses.
    load("A a\r\nB b");
    at(0, 2);
    console.keys("X\r\r");
    item_editor(menu);
    at(0, 1);
    console.keys("Y\r\r");
    item_editor(menu);
    EXPECT_EQ(file(), "YA a\r\nXB b\r\n");
}

TEST_F(ItemEditor, ALineTheEditorCannotHoldIsNotEditedAndTheFileStays) {
    const std::string too_long = "A " + std::string(520, 'x') + "\r\n";
    std::string many = "A";
    for (int k = 0; k < 20; ++k) many += " w";
    // Each line goes past a limit: 522 bytes, 21 words, a word of 61 bytes, and 511 bytes.
    const std::string cases[] = {
        too_long, many + "\r\n", "A " + std::string(61, 'y') + "\r\n",
        "A " + std::string(509, 'z'),  // 511 bytes without a line end: none to give back
    };
    for (const std::string& line : cases) {
        SetUp();
        load("#t\r\n" + line);
        at(0, 1);
        console.keys("k");
        item_editor(menu);
        EXPECT_EQ(file(), "#t\r\n" + line);
        EXPECT_TRUE(console.script_done());  // the key went back to the menu
    }
    SetUp();
    load("#t\r\n" + too_long);
    at(0, 1);
    EXPECT_THROW(item_editor(menu), ScriptRanDry);  // the message waits for a key
    EXPECT_EQ(console.row_text(6),
              " この行は項目の編集で扱えません (1 行 510 バイト・20 語・1 語 60 バイトまで)。"_sj);
    EXPECT_EQ(console.row_text(7), " EDIT コマンドを使ってください。_(._.)_"_sj);
    EXPECT_EQ(console.row_text(8), "   ****   Hit Any Key *****");
}

// The field editor works on the Shift-JIS form; a UTF-8 file gets the edited line in UTF-8,
// keeps its other lines and its BOM, and refuses what it refuses in Shift-JIS.
TEST_F(ItemEditor, TheSameEditsInBothEncodings) {
    struct Case {
        const char* name;
        std::string before;
        int lev, i;
        std::string keys;
        std::string after;
    };
    // In Shift-JIS this is 3 + 40 + 1 + 25 * 21 = 569 bytes, past the limit of 510, and 27 words,
    // past that of 20.
    const std::string kanji_line = "表 "_sj + std::string(40, 'x') + " " + [] {
        std::string text;
        for (int k = 0; k < 25; ++k) text += " 表表表表表表表表表表"_sj;  // 20 bytes a word
        return text;
    }() + "\r\n";
    // In Shift-JIS the second byte of 表 and ソ is 5Ch, the backslash code, so code going byte by
    // byte would mistake it. In the second case B is not the line edited and stays without a line
    // end.
    const Case cases[] = {
        {"a child, typed kana at its end", "表 一\r\n/子 x\r\n"_sj, 1, 1,
         "\0\x50\0\x4F"s + "ソ\r\r"_sj, "表 一\r\n/子 xソ\r\n"_sj},
        {"the first line and a last line without line end", "表 一\r\nB"_sj, 0, 1, "Y\r\r",
         "Y表 一\r\nB"_sj},
        {"a line too long in Shift-JIS is too long in UTF-8", "#t\r\n" + kanji_line, 0, 1, "k",
         "#t\r\n" + kanji_line},
    };
    for (FileForm form : kFileForms) {
        SCOPED_TRACE(form_name(form));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SetUp();
            load(in_form(c.before, form));
            at(c.lev, c.i);
            // Only the file's bytes go through in_form; the typed keys are Shift-JIS for every
            // form.
            console.keys(c.keys);
            item_editor(menu);
            EXPECT_EQ(file(), in_form(c.after, form));
            EXPECT_TRUE(console.script_done());
        }
    }
}

TEST_F(ItemEditor, AUtf8LineWithACharacterShiftJisLacksIsNotEditedAndStaysAsItIs) {
    for (const std::string& line : {utf8(u8"A echo 😀\n"), utf8(u8"A caf\u00E9 表\n"),
                                    utf8(u8"A 〜 wave dash\n"), utf8(u8"A \u202E\n")}) {
        SetUp();
        const std::string before = utf8(u8"#表\n") + line;
        load(before);
        at(0, 1);
        EXPECT_THROW(item_editor(menu), ScriptRanDry);
        EXPECT_EQ(console.row_text(6),
                  " この行には Shift-JIS にない文字があり、編集できません。"_sj);
        EXPECT_EQ(console.row_text(8), "   ****   Hit Any Key *****");
        console.keys("k");
        item_editor(menu);
        EXPECT_EQ(file(), before);
        EXPECT_TRUE(console.script_done());
    }
}

TEST_F(ItemEditor, ALineWithANulByteIsNotEditedAndNothingOfItIsLost) {
    // Handled as a C string, the second item would end at the zero byte and a store would lose the
    // c. The s suffix keeps the whole text here.
    const std::string menu_with_nul = "A a\r\nB b\0c\r\n"s;
    load(menu_with_nul);
    at(0, 2);
    EXPECT_THROW(item_editor(menu), ScriptRanDry);
    EXPECT_EQ(console.row_text(6), " この行には NUL 文字 (00h) があり、編集できません。"_sj);
    console.keys("\r");
    item_editor(menu);
    EXPECT_EQ(file(), menu_with_nul);
}

TEST_F(ItemEditor, TheLongestLineItCanHoldIsEditedWhole) {
    // Ten words of at most 59 bytes, 509 bytes in all, stay just within the limits of 20 words, 60
    // bytes a word and 510 bytes a line.
    std::string line = "A";
    for (int k = 0; k < 8; ++k) line += " " + std::string(59, 'a' + k);  // 481 bytes
    line += " " + std::string(27, 'q');                                  // 509 bytes
    load(line + "\r\n");
    at(0, 1);
    console.keys("\r\r");
    item_editor(menu);
    EXPECT_EQ(file(), line + "\r\n");
}

TEST_F(ItemEditor, WithTheCursorOnNoItemNothingHappens) {
    load("#title only\r\n");
    at(0, 1);
    console.keys("k");
    item_editor(menu);
    // The k has not been read and row 1 is blank: the command returned before drawing or asking
    // for anything.
    EXPECT_FALSE(console.script_done());
    EXPECT_EQ(console.row_text(1), "");
    EXPECT_EQ(file(), "#title only\r\n");
}

TEST_F(ItemEditor, ARewriteThatFailsShowsTheEditMessages) {
    load(kMenu);
    at(0, 1);
    std::filesystem::create_directory(dir.path("main.$$$"));
    // The first Enter ends the edit and the second asks for the store, so the failure comes only
    // when the temporary file is opened.
    console.keys("X\r\r");
    EXPECT_THROW(item_editor(menu), ScriptRanDry);  // at the failure message
    EXPECT_EQ(console.row_text(1), " TEMP FILE が開けません。編集に失敗しました。"_sj);
    EXPECT_EQ(console.row_text(2), " EDIT コマンドを使ってください。_(._.)_"_sj);
    EXPECT_EQ(file(), kMenu);
}

}  // namespace
