// Splitting a line into fields and joining them back.
#include "lineedit/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/sjis_literal.h"

namespace {

// A refusal becomes a one-element list, so the tables can compare it like a result. The braces
// choose the vector's iterator constructor, which turns each of the m_l rows into a string up to
// its NUL.
std::vector<std::string> split(const std::string& line) {
    FieldRows ff{};
    int m_l = 0;
    if (!split_fields(line.c_str(), ff, m_l)) return {"<refused>"};
    return {ff, ff + m_l};
}

// The rows start zeroed because copy writes no NUL. The number of fields is not checked, so a case
// must not list more than FieldRows holds.
std::string join(const std::vector<std::string>& fields) {
    FieldRows ff{};
    for (std::size_t k = 0; k < fields.size(); ++k) fields[k].copy(ff[k], kFieldMaxLength);
    char out[kJoinedSize];
    join_fields(ff, static_cast<int>(fields.size()), out);
    return out;
}

// Numbered from 0: words(21) ends in w20. The tail can put blanks before the line end.
std::string words(int count, const std::string& tail = "\n") {
    std::string line;
    for (int k = 0; k < count; ++k) line += (k ? " w" : "w") + std::to_string(k);
    return line + tail;
}

struct SplitCase {
    std::string line;
    std::vector<std::string> fields;
};

// A leading blank makes an empty field 0, and blanks before the line end make one empty last
// field. An empty line still has one field. Searching for the blank byte by byte cannot cut a
// character in two, since Shift-JIS second bytes start at 40h, above the blank.
TEST(SplitFields, OnlyTheBlankSeparatesAndTheLineEndIsCut) {
    const SplitCase cases[] = {
        {"a   b    c\n", {"a", "b", "c"}},
        {" a\n", {"", "a"}},
        {"a b  \n", {"a", "b", ""}},
        {"a b", {"a", "b"}},
        {"a\tb c\n", {"a\tb", "c"}},
        {"\n", {""}},
        {"", {""}},
        {"表\\ ソ c:\\dos\n"_sj, {"表\\"_sj, "ソ"_sj, "c:\\dos"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.line), c.fields) << c.line;
}

// Both limits are tried on each side: a field of kFieldMaxLength bytes and one byte more, 20
// fields and 21.
TEST(SplitFields, RefusesWhatTheEditorCannotHoldWhole) {
    const std::string longest(kFieldMaxLength, 'x');
    EXPECT_EQ(split(longest + " b\n").size(), 2u);
    EXPECT_EQ(split(longest + "y b\n"), std::vector<std::string>{"<refused>"});
    EXPECT_EQ(split(words(20)).size(), 20u);
    EXPECT_EQ(split(words(21)), std::vector<std::string>{"<refused>"});
    // Blanks before the line end of a full line leave no 21st word.
    EXPECT_EQ(split(words(20, "   \n")).size(), 20u);
}

// Splitting straight into the caller's rows would have replaced "kept" with "w0" before the 21st
// word was met, so the check has to come before any row or the count changes.
TEST(SplitFields, ARefusedLineLeavesTheFieldsAlone) {
    FieldRows ff{};
    int m_l = 1;
    std::string("kept").copy(ff[0], 4);
    EXPECT_FALSE(split_fields(words(21).c_str(), ff, m_l));
    EXPECT_STREQ(ff[0], "kept");
    EXPECT_EQ(m_l, 1);
}

struct JoinCase {
    std::vector<std::string> fields;
    std::string line;
};

// A field of exactly one blank is dropped with its separator, while an empty one keeps it: "a",
// "", "b" gives two blanks. Field 0 is exempt, so " " and "a" give its own blank and the
// separator. Blanks at the end go last, which leaves nothing of a lone " ".
TEST(JoinFields, DropsLoneBlankFieldsAndTrailingBlanks) {
    const JoinCase cases[] = {
        {{"a", "b", "c"}, "a b c\n"},
        {{"a", " ", "b"}, "a b\n"},  // added or cleared, left as one blank
        {{"a", "", "b"}, "a  b\n"},  // emptied: still its separating blank
        {{"", "a"}, " a\n"},
        {{" ", "a"}, "  a\n"},  // field 0 is taken as it is
        {{"a", "b", ""}, "a b\n"},
        {{"a", "x y", "b "}, "a x y b\n"},
        {{" "}, "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(join(c.fields), c.line);
}

// The first line splits into four fields, the last one empty; its separator is then cut as a
// trailing blank.
TEST(JoinFields, ASplitLineComesBackWithSingleBlanksAndALineEnd) {
    EXPECT_EQ(join(split("menu   cd \\bin  \n")), "menu cd \\bin\n");
    EXPECT_EQ(join(split("no-line-end")), "no-line-end\n");
}

// Three letters, the line end and the NUL make 5 bytes, so a size of 4 is one short.
TEST(JoinedFits, CountsTheLineEndAndTheTerminatingNul) {
    FieldRows ff{};
    std::string("abc").copy(ff[0], 3);
    EXPECT_TRUE(joined_fits(ff, 1, 5));  // "abc\n" and NUL
    EXPECT_FALSE(joined_fits(ff, 1, 4));
}

}  // namespace
