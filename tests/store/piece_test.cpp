// A line of 1023 bytes or more is shown as one item per piece: delete, edit and copy act on the
// one piece's bytes, and every other piece stays byte for byte, in either encoding.
#include <ostream>
#include <string>
#include <vector>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "edit/edit_commands.h"
#include "edit/edit_fixture.h"
#include "support/two_encodings.h"

namespace {

// Pieces of 1023 bytes in their Shift-JIS form, a kanji in the first; the last is short.
const std::string kA = "longA 表"_sj + std::string(1015, 'a');
const std::string kB = "longB " + std::string(1017, 'b');
const std::string kC = "tail echo hello";
const std::string kFirst = "first echo 1\r\n";
const std::string kLast = "last echo 2\r\n";

std::string with_long_line(const std::string& long_line) {
    return kFirst + long_line + kLast;
}

const std::string kEnd{'\0', 0x4F};
const std::string kDown{'\0', 0x50};

struct PieceCase {
    const char* name;
    void (*command)(Menu&);
    int entry;         // on the parent level: 2, 3, 4 are the pieces
    std::string keys;  // the answers
    std::string after;
    std::vector<std::string> labels;
};

// Named in test output by what it is.
void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

const PieceCase kPieces[] = {
    {"delete_first",
     del_item,
     2,
     "y",
     with_long_line(kB + kC + "\r\n"),
     {"first", "longB", "tail", "last"}},
    {"delete_middle",
     del_item,
     3,
     "y",
     with_long_line(kA + kC + "\r\n"),
     {"first", "longA", "tail", "last"}},
    {"delete_last_keeps_the_line_end",
     del_item,
     4,
     "y",
     with_long_line(kA + kB + "\r\n"),
     {"first", "longA", "longB", "last"}},
    // The editor holds no piece of 1023 bytes: it says so and the file stays.
    {"edit_first_is_refused",
     item_editor,
     2,
     "x",
     with_long_line(kA + kB + kC + "\r\n"),
     {"first", "longA", "longB", "tail", "last"}},
    {"edit_middle_is_refused",
     item_editor,
     3,
     "x",
     with_long_line(kA + kB + kC + "\r\n"),
     {"first", "longA", "longB", "tail", "last"}},
    {"edit_last",
     item_editor,
     4,
     kDown + kDown + kEnd + "X\r\r",
     with_long_line(kA + kB + kC + "X\r\n"),
     {"first", "longA", "longB", "tail", "last"}},
    {"copy_first_directly_after",
     copy_item,
     2,
     "\r",
     with_long_line(kA + kA + kB + kC + "\r\n"),
     {"first", "longA", "longA", "longB", "tail", "last"}},
    {"copy_middle_directly_after",
     copy_item,
     3,
     "\r",
     with_long_line(kA + kB + kB + kC + "\r\n"),
     {"first", "longA", "longB", "longB", "tail", "last"}},
    {"copy_last_directly_after",
     copy_item,
     4,
     "\r",
     with_long_line(kA + kB + kC + "\r\n" + kC + "\r\n"),
     {"first", "longA", "longB", "tail", "tail", "last"}},
    {"copy_first_to_the_end",
     copy_item,
     2,
     kEnd,
     with_long_line(kA + kB + kC + "\r\n") + kA + "\r\n",
     {"first", "longA", "longB", "tail", "last", "longA"}},
};

class Pieces : public EditTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(Pieces, ACommandActsOnItsPieceAlone) {
    const PieceCase& c = GetParam();
    for (FileForm form : kFileForms) {
        SCOPED_TRACE(form_name(form));
        SetUp();
        load(in_form(with_long_line(kA + kB + kC + "\r\n"), form));
        ASSERT_EQ(menu.content.entry_count[0], 5);
        at(0, c.entry);
        console.keys(c.keys);
        c.command(menu);
        EXPECT_TRUE(console.script_done());
        EXPECT_TRUE(file() == in_form(c.after, form)) << file().size();
        std::vector<std::string> labels;
        for (int k = 1; k <= menu.content.entry_count[0]; ++k)
            labels.emplace_back(menu.content.item[0][k]);
        EXPECT_EQ(labels, c.labels);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Pieces, ::testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
