// What storing an edited line writes, from the line read and the line the field editor joined.
#include "edit/stored_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The original is the line as read; the edited one has its fields joined by single blanks, so the
// runs between them are lost and must come from the original.
struct StoredCase {
    const char* name;
    std::string original;
    std::string edited;
    std::optional<std::string> stored;  // none: nothing to write
};

// Unchanged fields keep the blanks around them: turning b into B in "a   b\tx    c  " keeps three
// blanks, the tab, four blanks and the trailing two. With no field in common the edited line is
// stored as it is.
const StoredCase kCases[] = {
    {"unchanged_runs_tabs_and_trailing_blanks", "<x> printf '%s  %s|\\n' a\tb   c  \n",
     "<x> printf '%s %s|\\n' a\tb c\n", std::nullopt},
    {"unchanged_leading_blank", "  a b\n", " a b\n", std::nullopt},
    {"unchanged_without_line_end", "a  b", "a b\n", std::nullopt},
    {"one_field_edited_keeps_every_run", "a   b\tx    c  \n", "a   B\tx c\n", "a   B\tx    c  \n"},
    {"first_field_edited", "a  b\n", "A b\n", "A  b\n"},
    {"field_added_in_the_middle", "a   b    c\n", "a b n c\n", "a   b n    c\n"},
    {"field_added_at_the_end", "a   b  \n", "a b n\n", "a   b n  \n"},
    {"field_removed_keeps_the_blanks_in_front", "a   b    c\n", "a c\n", "a   c\n"},
    {"first_field_removed", "a   b    c\n", "b c\n", "b    c\n"},
    {"field_emptied", "a   b    c\n", "a  c\n", "a   c\n"},
    {"all_changed", "a  b\n", "x y z\n", "x y z\n"},
};

TEST(StoredLine, OnlyTheEditedFieldsChange) {
    for (const StoredCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string out;
        const bool changed = stored_line(c.original, c.edited, out);
        EXPECT_EQ(changed, c.stored.has_value());
        // Both must hold, since an empty optional may not be dereferenced; a mismatch was reported
        // above.
        if (changed && c.stored) {
            EXPECT_EQ(out, *c.stored);
        }
    }
}

}  // namespace
