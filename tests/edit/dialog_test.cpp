// The add, delete and copy dialogs driven through the headless console, keys and mouse.
#include <filesystem>
#include <functional>
#include <ostream>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "edit/edit_commands.h"
#include "edit_fixture.h"
#include "input/mymouse.h"

namespace {

// A leading # marks the title and a leading / a child of the parent above it. Cursor level 0 is
// the parent list, level n the child list of parent n, and items count from 1, so at(1, 2) is a2
// and at(2, 1) is b1.
const std::string kMenu = "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\nB b\r\n/b1 z\r\n";

class Dialog : public EditTest {
  protected:
    // The mouse state lives outside the fixture and would carry over from test to test. A second
    // call inside a test resets only that; menu and console stay as they are.
    void SetUp() override {
        EditTest::SetUp();
        mymouse_state_reset();
    }
    void mouse() {
        console.with_mouse();
        init_Mouse();
    }
    // The screen's rows from row 1 on, as the dialog wrote them.
    void expect_rows(const std::vector<std::string>& rows) {
        for (std::size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(console.row_text(static_cast<int>(k) + 1), rows[k]) << "row " << k + 1;
    }
};

TEST_F(Dialog, AddOnTheParentLevelShowsItsPromptAndEchoes) {
    load(kMenu);
    at(0, 1);
    console.keys("ab");
    // No Enter is scripted, so the input asks for one key more than there is and the console
    // throws. That stops the command in mid-dialog with its screen still up.
    EXPECT_THROW(add_item(menu), ScriptRanDry);
    expect_rows({" ---- 項目の追加 ----   ( 決定 RET   中止 Esc)"_sj, "親項目として追加"_sj,
                 "( \"/\"で書き出せば子項目になります。)"_sj, "入力:ab"_sj});
    EXPECT_EQ(console.colour_at(2, 1), menu.options.normal_colour);
    EXPECT_EQ(console.colour_at(1, 2), menu.options.normal_colour);
    EXPECT_EQ(console.colour_at(1, 3), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(1, 4), menu.options.highlight_colour);
    EXPECT_EQ(console.cursor_type(), 3);
}

TEST_F(Dialog, AddInsideAChildListNamesTheParent) {
    load(kMenu);
    at(1, 1);
    console.keys("ab");
    EXPECT_THROW(add_item(menu), ScriptRanDry);
    // Inside a child list the parent's name takes the place of the two rows about levels, so the
    // input is on row 3 instead of row 4.
    EXPECT_EQ(console.row_text(2), "-          A - の子として追加"_sj);
    EXPECT_EQ(console.colour_at(1, 2), menu.options.low_colour);
    EXPECT_EQ(console.row_text(3), "入力:ab"_sj);
}

struct AddCase {
    const char* name;
    int lev;
    int i;
    std::string typed;
    std::string after;
    int i_after;
};

// Named in test output by what it is.
void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

// An extended key arrives as two bytes, a zero and then the scan code. The brace form keeps both,
// where a plain literal would end at the leading zero.
const std::string kLeft{'\0', 0x4B}, kHome{'\0', 0x47}, kUp{'\0', 0x48};

// A new line goes in front of the item under the cursor: n typed at level 1, i 2 is stored as /n
// ahead of a2, the slash being supplied. On the parent level a typed slash means a child instead:
// /n on A lands behind a2 and the cursor goes on to 2. Inside a child list a typed slash is kept
// as text and gives //n. In the lead-byte case the first Enter still ends the input, so m is not
// taken.
const AddCase kAdds[] = {
    {"parent_in_front_of_parent", 0, 2, "N n\r",
     "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\nN n\r\nB b\r\n/b1 z\r\n", 2},
    {"child_from_parent_level_goes_to_its_end", 0, 1, "/n\r",
     "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\n/n\r\nB b\r\n/b1 z\r\n", 2},
    {"child_under_last_parent_appends", 0, 2, "/n\r", kMenu + "/n\r\n", 3},
    {"child_inside_child_list", 1, 2, "n\r",
     "#title\r\nA a\r\n/a1 x\r\n/n\r\n/a2 y\r\nB b\r\n/b1 z\r\n", 2},
    {"slash_inside_child_list_gives_two", 2, 1, "/n\r",
     "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\nB b\r\n//n\r\n/b1 z\r\n", 1},
    {"empty_text_on_parent_level", 0, 1, "\r", kMenu, 1},
    {"empty_text_inside_child_list", 1, 1, "\r", kMenu, 1},
    // A line input: cursor and function keys are no letters, control bytes never reach the
    // file, Backspace takes a double-byte character back whole, Esc cancels.
    {"cursor_keys_are_no_letters", 0, 2, "abc echo 1" + kLeft + kLeft + "X" + kHome + kUp + "\r",
     "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\nabc echo 1X\r\nB b\r\n/b1 z\r\n", 2},
    {"control_bytes_are_dropped", 1, 1, "n\t\x01\x1a\x7f\n m\r",
     "#title\r\nA a\r\n/n m\r\n/a1 x\r\n/a2 y\r\nB b\r\n/b1 z\r\n", 1},
    {"backspace_takes_a_double_byte_character_whole", 1, 1, "n\x95\x5c\bm\r",
     "#title\r\nA a\r\n/nm\r\n/a1 x\r\n/a2 y\r\nB b\r\n/b1 z\r\n", 1},
    {"a_lead_byte_without_its_trail_is_dropped", 1, 1, "n\x95\rm\r",
     "#title\r\nA a\r\n/n\r\n/a1 x\r\n/a2 y\r\nB b\r\n/b1 z\r\n", 1},
    {"esc_cancels_on_the_parent_level", 0, 1, "N n\x1b", kMenu, 1},
    {"esc_cancels_inside_a_child_list", 1, 2, "n" + kLeft + "\x1b", kMenu, 2},
};

class AddFlow : public Dialog, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddFlow, StoresTheLineWhereTheCursorSays) {
    const AddCase& c = GetParam();
    load(kMenu);
    at(c.lev, c.i);
    console.keys(c.typed);
    add_item(menu);
    EXPECT_EQ(file(), c.after);
    EXPECT_EQ(menu.cursor.lev, c.lev);
    EXPECT_EQ(menu.cursor.i, c.i_after);
    // A second name here would mean that the temporary file of the rewrite was left behind.
    EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
    EXPECT_EQ(console.cursor_type(), 0);
    EXPECT_EQ(console.row_text(2).rfind(" 1:A", 0), 0u);  // the menu drawn again
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the name field of the table.
INSTANTIATE_TEST_SUITE_P(Cases, AddFlow, ::testing::ValuesIn(kAdds),
                         [](const auto& info) { return std::string(info.param.name); });

// A child typed on the parent level goes right behind that parent's children, whatever the
// file holds behind them: an end title, a comment, a parent the menu does not show.
std::string parents(int from, int to) {
    std::string lines;
    for (int p = from; p <= to; ++p) lines += "P" + std::to_string(p) + "\r\n";
    return lines;
}

// The parent index counts from 1. children_after is the count in the model after the add, which
// can be smaller than the number of child lines in the file.
struct ChildCase {
    const char* name;
    std::string before;
    int parent;
    std::string after;
    int children_after;
};

// In the last case the // line already counts as one child of Q, so the typed child is its second.
// In the comment case the child goes directly behind A, ahead of the comment line.
const ChildCase kChildren[] = {
    // The last parent the limit allows shows no children, but the file keeps them its own.
    {"last_parent_shown_of_more", parents(1, 20) + "/c\r\n$end\r\n" + parents(21, 22), 20,
     parents(1, 20) + "/c\r\n/n\r\n$end\r\n" + parents(21, 22), 0},
    {"parent_before_the_last_shown", parents(1, 19) + "/c\r\n" + parents(20, 21), 19,
     parents(1, 19) + "/c\r\n/n\r\n" + parents(20, 21), 2},
    {"in_front_of_an_end_title", "A\r\n/a1\r\n$end\r\nB\r\n", 1, "A\r\n/a1\r\n/n\r\n$end\r\nB\r\n",
     2},
    {"parent_without_children_before_a_comment", "A\r\n comment\r\nB\r\n", 1,
     "A\r\n/n\r\n comment\r\nB\r\n", 1},
    {"behind_a_copy_line", "P\r\n/p1\r\nQ\r\n//\r\n$end\r\nR\r\n", 2,
     "P\r\n/p1\r\nQ\r\n//\r\n/n\r\n$end\r\nR\r\n", 2},
};

TEST_F(Dialog, ChildTypedOnAParentGoesBehindItsChildren) {
    for (const ChildCase& c : kChildren) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(c.before);
        at(0, c.parent);
        console.keys("/n\r");
        add_item(menu);
        EXPECT_EQ(file(), c.after);
        EXPECT_EQ(menu.content.entry_count[c.parent], c.children_after);
        if (c.children_after > 0) {
            EXPECT_STREQ(menu.content.item[c.parent][c.children_after], "n");
        }
        EXPECT_EQ(menu.cursor.i, c.parent + 1);
    }
}

TEST_F(Dialog, AddPromptEchoesOnlyWhatItTakes) {
    load(kMenu);
    at(0, 1);
    // \x01 has a literal of its own because a hex escape takes the hex digits that follow: \x01c
    // would be the single byte 1Ch. The arrows and 01h leave no echo and Backspace removes both
    // bytes of 95 5C.
    console.keys("ab" + kLeft +
                 "\x01"
                 "c\x95\x5c\bd" +
                 kUp);
    EXPECT_THROW(add_item(menu), ScriptRanDry);
    EXPECT_EQ(console.row_text(4), "入力:abcd"_sj);
    // The prompt fills columns 1 to 5, two double-width characters and a colon, so column 7 is the
    // typed b.
    EXPECT_EQ(console.colour_at(7, 4), menu.options.highlight_colour);
}

TEST_F(Dialog, AddToAMenuWithoutParentsAppends) {
    // The file stops right after $end; a line end has to be supplied first, or N would become part
    // of that line.
    load("#title\r\n$end");
    at(0, 1);
    console.keys("N\r");
    add_item(menu);
    EXPECT_EQ(file(), "#title\r\n$end\r\nN\r\n");
    EXPECT_EQ(menu.content.entry_count[0], 1);
}

TEST_F(Dialog, DeleteAndCopyShowTheirQuestion) {
    load(kMenu);
    mouse();
    at(1, 2);
    EXPECT_THROW(del_item(menu), ScriptRanDry);
    expect_rows({" ---- 項目の削除 ----"_sj, "  a2", " --------------------",
                 "   を削除します。"_sj, " ( 削除する <L> Enter y   削除しない<R> Esc n)"_sj});
    EXPECT_EQ(console.colour_at(2, 1), menu.options.normal_colour);
    EXPECT_EQ(console.colour_at(3, 2), menu.options.highlight_colour);
    EXPECT_EQ(console.colour_at(2, 3), menu.options.low_colour);
    EXPECT_EQ(console.colour_at(2, 5), menu.options.low_colour);

    EXPECT_THROW(copy_item(menu), ScriptRanDry);
    expect_rows({" ---- 項目のコピー ----"_sj, "  a2", "   をコピーします。"_sj,
                 " ( 直後にコピーする <L> Enter 　最後にコピーする<R> End   中止 Esc)"_sj});
    EXPECT_EQ(console.colour_at(2, 4), menu.options.highlight_colour);
    EXPECT_EQ(file(), kMenu);
}

// The buttons function puts its mouse events into the console's script before the command runs.
// There is no expected cursor, since lev and i must stay as set.
struct ButtonCase {
    const char* name;
    void (*command)(Menu&);
    int lev;
    int i;
    std::function<void(HeadlessConsole&)> buttons;
    std::string after;
};

// Named in test output by what it is.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

void left(HeadlessConsole& c) {
    c.click(1);
}
void right(HeadlessConsole& c) {
    c.click(2);
}
// Right still down when left comes up: the right choice stands.
void left_then_right_held(HeadlessConsole& c) {
    c.press(1).press(2).release(1).release(2);
}
// Right already up when left comes up: the left choice.
void right_inside_left(HeadlessConsole& c) {
    c.press(1).press(2).release(2).release(1);
}

// Deleting parent B removes its own line alone, so /b1 z then follows a2 and belongs to A. Copying
// a parent takes its line without the children. For a child the end is that of its own list: a1 is
// copied behind a2, not behind b1.
const ButtonCase kButtons[] = {
    {"delete_child_left", del_item, 1, 1, left, "#title\r\nA a\r\n/a2 y\r\nB b\r\n/b1 z\r\n"},
    {"delete_declined_right", del_item, 1, 1, right, kMenu},
    {"delete_parent_keeps_children", del_item, 0, 2, left,
     "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\n/b1 z\r\n"},
    {"delete_both_right_wins", del_item, 1, 1, left_then_right_held, kMenu},
    {"delete_right_released_first_left_wins", del_item, 1, 1, right_inside_left,
     "#title\r\nA a\r\n/a2 y\r\nB b\r\n/b1 z\r\n"},
    {"copy_child_after", copy_item, 1, 1, left,
     "#title\r\nA a\r\n/a1 x\r\n/a1 x\r\n/a2 y\r\nB b\r\n/b1 z\r\n"},
    {"copy_child_to_end", copy_item, 1, 1, right,
     "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\n/a1 x\r\nB b\r\n/b1 z\r\n"},
    {"copy_parent_after_its_children", copy_item, 0, 1, left,
     "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\nA a\r\nB b\r\n/b1 z\r\n"},
    {"copy_parent_to_end", copy_item, 0, 1, right, kMenu + "A a\r\n"},
};

class ButtonFlow : public Dialog, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonFlow, ChangesTheFileAsTheButtonSays) {
    const ButtonCase& c = GetParam();
    load(kMenu);
    mouse();
    at(c.lev, c.i);
    c.buttons(console);
    c.command(menu);
    EXPECT_EQ(file(), c.after);
    EXPECT_EQ(menu.cursor.lev, c.lev);
    EXPECT_EQ(menu.cursor.i, c.i);
    EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
    EXPECT_EQ(console.row_text(2).rfind(" 1:A", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonFlow, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.name); });

// A key typed at the question must neither stall the button wait nor be taken by it. In a
// child, so that a wait that never ends is cut short.
TEST_F(Dialog, KeysTypedDuringTheButtonWaitStayWaiting) {
    for (void (*command)(Menu&) : {del_item, copy_item}) {
        load(kMenu);
        mouse();
        at(1, 1);
        console.keys("x").click(2);
        // A failed expectation inside the forked child would not reach this process, so the child
        // answers by exit status: 0 when x is still the next key, 1 when it is not. in_child gives
        // 42 when the script ran dry and -1 after about 10 seconds, 1000 waits of 10 ms.
        int status = in_child([&] {
            command(menu);
            return kbhit() && getch() == 'x' ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
    }
}

TEST_F(Dialog, DeleteTheLastChildLeavesTheCursorPastTheEnd) {
    load(kMenu);
    mouse();
    at(1, 2);
    console.click(1);
    del_item(menu);
    EXPECT_EQ(menu.content.entry_count[1], 1);
    // The cursor stays where a2 was, one past the single child that remains; del_item does not
    // pull it back.
    EXPECT_EQ(menu.cursor.i, 2);
}

TEST_F(Dialog, DeleteAndCopyOnAnEmptyListDoNothing) {
    for (void (*command)(Menu&) : {del_item, copy_item}) {
        // With only a title, i = 1 points at no parent. A question would find no answer in the
        // script and throw, failing the test.
        load("#title\r\n");
        mouse();
        at(0, 1);
        command(menu);  // no dialog: nothing to wait for
        EXPECT_EQ(file(), "#title\r\n");
        EXPECT_EQ(console.row_text(1), "title");
    }
}

// The questions answered from the keyboard, with a mouse and without one. Keys that answer
// nothing (x, the letter of the End key's scan code, an arrow) stay waiting for the menu.
TEST_F(Dialog, KeysAnswerTheQuestions) {
    const std::string a1_deleted = "#title\r\nA a\r\n/a2 y\r\nB b\r\n/b1 z\r\n";
    const std::string a1_after = "#title\r\nA a\r\n/a1 x\r\n/a1 x\r\n/a2 y\r\nB b\r\n/b1 z\r\n";
    const std::string a1_at_end = "#title\r\nA a\r\n/a1 x\r\n/a2 y\r\n/a1 x\r\nB b\r\n/b1 z\r\n";
    const std::string arrow{'\0', 0x50};
    struct Case {
        const char* name;
        void (*command)(Menu&);
        std::string keys;
        std::string after;
        std::string left_waiting;
    };
    // O has the code 4Fh, which is also End's scan code; only the pair 00 4F means End, so a lone
    // O is passed over. In the third case x, O and the arrow's two bytes are skipped, Y deletes,
    // and the skipped bytes are still waiting afterwards.
    const Case cases[] = {
        {"delete enter", del_item, "\r", a1_deleted, ""},
        {"delete y", del_item, "y", a1_deleted, ""},
        {"delete Y after other keys", del_item, "xO" + arrow + "Y", a1_deleted, "xO" + arrow},
        {"delete esc keeps", del_item, "\x1b", kMenu, ""},
        {"delete n keeps", del_item, "n", kMenu, ""},
        {"copy enter after", copy_item, "\r", a1_after, ""},
        {"copy end to the end", copy_item, std::string{'\0', 0x4F}, a1_at_end, ""},
        {"copy letter O is no End", copy_item, "O\x1b", kMenu, "O"},
        {"copy esc copies nothing", copy_item, "x\x1b", kMenu, "x"},
        {"copy y is no answer", copy_item, "yn\r", a1_after, "yn"},
    };
    for (bool with_mouse : {true, false}) {
        for (const Case& c : cases) {
            HeadlessConsole fresh;
            mymouse_state_reset();
            if (with_mouse) fresh.with_mouse();
            init_Mouse();
            load(kMenu);
            at(1, 1);
            // The z behind the answer is a marker: it must come out last, which shows that the
            // command took no key after the one that answered.
            fresh.keys(c.keys + "z");
            c.command(menu);
            EXPECT_EQ(file(), c.after) << c.name << (with_mouse ? "" : " without a mouse");
            std::string waiting;
            while (kbhit()) waiting += static_cast<char>(getch());
            EXPECT_EQ(waiting, c.left_waiting + "z") << c.name;
            EXPECT_EQ(fresh.row_text(2).rfind(" 1:A", 0), 0u) << c.name;  // the menu is back
        }
    }
}

// Each command's own failure lines, with a directory standing at the temporary path.
TEST_F(Dialog, FailureLinesNameTheCommand) {
    struct Case {
        void (*command)(Menu&);
        void (*input)(HeadlessConsole&);
        const char* first;
    };
    const Case cases[] = {
        {add_item, [](HeadlessConsole& c) { c.keys("N\r"); },
         "TEMP FILE が開けません。追加に失敗しました。"_sj},
        {del_item, left, "TEMP FILE が開けません。削除に失敗しました。"_sj},
        {copy_item, left, "TEMP FILE が開けません。コピーに失敗しました。"_sj},
    };
    std::filesystem::create_directory(dir.path("main.$$$"));
    for (const Case& c : cases) {
        HeadlessConsole fresh;
        fresh.with_mouse();
        init_Mouse();
        load(kMenu);
        at(1, 1);
        c.input(fresh);
        // The prompt or the question has used up the input, so the throw comes from the failure
        // message waiting for a key.
        EXPECT_THROW(c.command(menu), ScriptRanDry);
        EXPECT_EQ(fresh.row_text(1), c.first);
        EXPECT_EQ(fresh.row_text(2), "EDIT コマンドを使ってください。_(._.)_"_sj);
        EXPECT_EQ(file(), kMenu);
    }
}

}  // namespace
