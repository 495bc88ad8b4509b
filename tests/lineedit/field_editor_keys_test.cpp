// The field line editor driven from the keyboard: both key tables, the editing operations on
// single- and double-byte characters, the limits and the join.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charset/sjis_literal.h"
#include "input/mymouse.h"
#include "lineedit/field_editor.h"
#include "support/test_support.h"

namespace {

// The IBM console's 0 and scan code, and the PC-98 cursor codes after a 0.
std::string special(int code) {
    // The braces make a string of two characters, 0 and the code. With round brackets the first
    // would be taken as a length of 0 and the string would be empty.
    return std::string{'\0', static_cast<char>(code)};
}
const std::string kHome = special(0x47), kEnd = special(0x4F), kPgUp = special(0x49),
                  kUp = special(0x48), kDown = special(0x50), kLeft = special(0x4B),
                  kRight = special(0x4D), kIns = special(0x52), kDel = special(0x53),
                  kPgDn = special(0x51);
const std::string kBackspace = "\b";

// The beeps are kept beside the line because a refused change can leave the same text as a key
// that is ignored.
struct Edited {
    std::string line;  // what field_editor left in the buffer, or "<refused>"
    int beeps;
};

// `size` is the limit given to the editor. The buffer itself stays kLoaderLineSize bytes long, so
// a case can set a limit of 8.
Edited edit(const std::string& line, const std::string& keys, std::size_t size = kLineSize) {
    HeadlessConsole console;
    Menu menu;
    mymouse_state_reset();  // no mouse: no button down
    std::strcpy(menu.content.data_file, "/nonexistent/menu.dat");
    // Enter is added here, so the cases leave it out and the editor always comes to an end.
    console.keys(keys + "\r");
    char buffer[kLoaderLineSize] = {};
    // One byte is left free, so the zero fill ends the string even if the line had to be cut.
    line.copy(buffer, sizeof buffer - 1);
    // A null return means the editor did not take the line; the beeps are reported all the same.
    if (!field_editor(menu.options, menu.content.data_file, buffer, size))
        return {"<refused>", console.beeps()};
    return {buffer, console.beeps()};
}

struct KeyCase {
    const char* what;
    std::string line;
    std::string keys;
    std::string result;
};

TEST(LineEditorKeys, EditingOperations) {
    // The typed X marks where the cursor stood, which the line alone would not show. With Right,
    // Right, Left on "abc" it lands behind the a: "aXbc". The 7Fh strings are split in two because
    // A is a hex digit and would otherwise be read as part of the escape.
    const KeyCase cases[] = {
        {"insert at the start", "abc\n", "X", "Xabc\n"},
        {"End, then type", "abc\n", kEnd + "X", "abcX\n"},
        {"Home after End", "abc\n", kEnd + kHome + "X", "Xabc\n"},
        {"Right over a double-byte character", "表a\n"_sj, kRight + "X", "表Xa\n"_sj},
        {"Left back over a double-byte character", "a表\n"_sj, kEnd + kLeft + "X", "aX表\n"_sj},
        {"Left at position 1 stays", "ab\n", kLeft + "X", "Xab\n"},
        {"Right stops behind the last byte", "ab\n", kRight + kRight + kRight + "X", "abX\n"},
        {"PC-98 codes after a 0", "abc\n", special(0x0C) + special(0x0C) + special(0x08) + "X",
         "aXbc\n"},
        {"PC-98 codes alone are ignored", "ab\n", "\x0C\x0A\x0BX", "Xab\n"},
        {"type a double-byte character", "ab\n", kRight + "漢"_sj, "a漢b\n"_sj},
        {"overwrite a double-byte by a single byte", "表a\n"_sj, kIns + "X", "Xa\n"},
        {"overwrite a single byte by a double-byte", "ab\n", kIns + "表"_sj, "表b\n"_sj},
        {"overwrite behind the last byte appends", "ab\n", kIns + kEnd + "c", "abc\n"},
        {"Ins twice is insert again", "ab\n", kIns + kIns + "X", "Xab\n"},
        {"Delete a single byte", "abc\n", kRight + kDel, "ac\n"},
        {"Delete a double-byte character", "表a\n"_sj, kDel, "a\n"},
        {"Delete behind the last byte", "ab\n", kEnd + kDel, "ab\n"},
        {"Backspace at position 1 deletes the first", "abc\n", kBackspace, "bc\n"},
        {"Backspace over a double-byte character", "a表b\n"_sj, kEnd + kLeft + kBackspace, "ab\n"},
        {"Backspace at the end", "abc\n", kEnd + kBackspace, "ab\n"},
        {"a 7Fh pair is two bytes", "ab\n",
         "\x7F"
         "AX",
         "\x7F"
         "AXab\n"},
        {"an unknown extended code, then a key", "ab\n", special(0x3B) + "X", "Xab\n"},
        {"other control codes are ignored", "ab\n", "\x01\tX", "Xab\n"},
        {"Enter in the special-key state ends", "ab\n", special(0x0D) + "X", "ab\n"},
        {"emptied field keeps its separator", "a b c\n", kDown + kDel, "a  c\n"},
        {"typed blank becomes a separator", "ab\n", kRight + " ", "a b\n"},
        {"the fields beyond the first", "a b c\n", kDown + kDown + "X", "a b Xc\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(edit(c.line, c.keys).line, c.result) << c.what;
}

TEST(LineEditorKeys, FieldMovesPutTheCursorAtPositionOne) {
    // End comes first in most rows to move the cursor off position 1; without it, an X at the
    // start of the new field would prove nothing. Down, Down, Up among three fields ends in the
    // second.
    const KeyCase cases[] = {
        {"Up from field 0 goes to the last", "ab cd ef\n", kEnd + kUp + "X", "ab cd Xef\n"},
        {"Down from the last goes to field 0", "ab cd\n", kDown + kEnd + kDown + "X", "Xab cd\n"},
        {"Down", "ab cd\n", kEnd + kDown + "X", "ab Xcd\n"},
        {"Up", "ab cd\n", kDown + kEnd + kUp + "X", "Xab cd\n"},
        {"PgUp", "ab cd ef\n", kDown + kDown + kEnd + kPgUp + "X", "Xab cd ef\n"},
        {"PC-98 Down and Up after a 0", "ab cd ef\n",
         special(0x0A) + special(0x0A) + special(0x0B) + "X", "ab Xcd ef\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(edit(c.line, c.keys).line, c.result) << c.what;
}

TEST(LineEditorKeys, AddFieldPutsABlankFieldBehindTheCurrentOne) {
    // The new field holds one blank and is left out of the joined line if nothing is done to it.
    // Ins comes before the X so that it takes the place of that blank and is not put in beside it.
    const KeyCase cases[] = {
        {"left as one blank it is dropped", "a b\n", kPgDn, "a b\n"},
        {"overwritten it is a word", "a b\n", kPgDn + kDown + kIns + "X", "a X b\n"},
        {"behind the last field", "a b\n", kDown + kPgDn + kDown + kIns + "X", "a b X\n"},
        {"the current field and position stay", "ab c\n", kRight + kPgDn + "X", "aXb c\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(edit(c.line, c.keys).line, c.result) << c.what;
}

TEST(LineEditorKeys, TheLineComesBackJoined) {
    // With no keys but Enter this shows the splitting and joining alone: a run of blanks becomes
    // one, a leading blank stays, blanks at the end go, and a missing line end is added.
    const KeyCase cases[] = {
        {"runs of blanks", "one   two    three\n", "", "one two three\n"},
        {"a leading blank", " a b\n", "", " a b\n"},
        {"blanks before the line end", "a b   \n", "", "a b\n"},
        {"no line end", "a b", "", "a b\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(edit(c.line, c.keys).line, c.result) << c.what;
}

TEST(LineEditorKeys, ChangesBeyondTheLimitsAreRefusedWithATone) {
    const std::string full(60, 'x');
    const std::string almost(59, 'x');
    std::string twenty;
    // Twenty fields of one byte with 19 blanks make 39 bytes, so the 21st field meets the limit on
    // fields and not the one on length.
    for (int k = 0; k < 20; ++k) twenty += k ? " w" : "w";
    struct LimitCase {
        const char* what;
        std::string line;
        std::string keys;
        std::size_t size;
        std::string result;
        int beeps;
    };
    // The size counts the line end and the closing NUL: "Xabcde\n" takes 7 + 1 = 8 bytes and fits,
    // "Xabcdef\n" would take 9. Emptying the added field of "abc de" would leave two blanks in a
    // row, also 9 bytes. A refused pair is dropped whole with one beep, and the X after it is
    // still typed. The string with a NUL inside needs its length given.
    const LimitCase cases[] = {
        {"a 61st byte", full + "\n", "X", kLineSize, full + "\n", 1},
        {"the 60th byte", almost + "\n", "X", kLineSize, "X" + almost + "\n", 0},
        {"a double-byte character as 60th and 61st", almost + "\n", "漢"_sj, kLineSize,
         almost + "\n", 1},
        {"overwrite of one byte by two at the limit", full + "\n", kIns + "漢"_sj, kLineSize,
         full + "\n", 1},
        {"overwrite of one byte by one at the limit", full + "\n", kIns + "X", kLineSize,
         "X" + full.substr(1) + "\n", 0},
        {"the joined line outgrows the buffer", "abcdef\n", "X", 8, "abcdef\n", 1},
        {"the joined line just fits", "abcde\n", "X", 8, "Xabcde\n", 0},
        {"emptying a blank field adds a separator", "abc de\n", kPgDn + kDown + kDel, 8, "abc de\n",
         1},
        {"a 21st field", twenty + "\n", kPgDn + "X", kLineSize, "X" + twenty + "\n", 1},
        {"a pair with a line end", "ab\n",
         "\x7F\n"
         "X",
         kLineSize, "Xab\n", 1},
        {"a pair with NUL", "ab\n", std::string("\x7F\0X", 3), kLineSize, "Xab\n", 1},
        {"a pair with 1Ah", "ab\n", "\x81\x1AX", kLineSize, "Xab\n", 1},
    };
    for (const auto& c : cases) {
        Edited got = edit(c.line, c.keys, c.size);
        EXPECT_EQ(got.line, c.result) << c.what;
        // Checked as well, so that a change dropped without a tone, or one with a tone for each
        // byte of a pair, fails.
        EXPECT_EQ(got.beeps, c.beeps) << c.what;
    }
}

TEST(LineEditorKeys, ALineItCannotHoldWholeIsRefusedUntouched) {
    std::string many;
    for (int k = 0; k < 21; ++k) many += "w ";
    // Each line breaks one limit: 61 bytes in a single field, or 21 fields in just 42 bytes.
    for (const std::string& line : {std::string(61, 'x') + "\n", many + "\n"}) {
        HeadlessConsole console;
        Menu menu;
        char buffer[kLoaderLineSize] = {};
        line.copy(buffer, sizeof buffer - 1);
        EXPECT_EQ(field_editor(menu.options, menu.content.data_file, buffer, kLineSize), nullptr);
        // The caller's text must survive the refusal byte for byte, with no blanks joined.
        EXPECT_EQ(std::string(buffer), line);
        // Nothing may be drawn in this row, as the refusal comes before the editor shows the line.
        EXPECT_EQ(console.row_text(5), "");
    }
}

}  // namespace
