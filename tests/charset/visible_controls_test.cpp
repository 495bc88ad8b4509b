// A line from a data file made safe for the terminal: controls escaped, characters whole.
#include "charset/visible_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "charset/sjis_literal.h"

namespace {

TEST(VisibleControls, EscapesEveryControlAndKeepsEveryCharacter) {
    struct Case {
        std::string line;
        TextEncoding encoding;
        std::string shown;
    };
    const Case cases[] = {
        {"ls \x1b]0;title\x07", TextEncoding::shift_jis, "ls \\x1b]0;title\\x07"},
        {"a\tb\rc\x7f" + std::string(1, '\0') + "d", TextEncoding::utf8,
         "a\\x09b\\x0dc\\x7f\\x00d"},
        {"suffix\n", TextEncoding::shift_jis, "suffix\n"},  // the suffix's own line end
        // Lead bytes 81h-9Fh and trail bytes 80h-9Fh are Shift-JIS, not C1.
        {"亜 表 ソ ｶﾅ"_sj, TextEncoding::shift_jis, "亜 表 ソ ｶﾅ"_sj},
        // A byte that begins no character: a lone lead byte, 80h, a lead before a control.
        {"x\x81", TextEncoding::shift_jis, "x\\x81"},
        {"\x80y\x9b\x1b", TextEncoding::shift_jis, "\\x80y\\x9b\\x1b"},
        {"\xe0\x05", TextEncoding::shift_jis, "\xe0\\x05"},
        // UTF-8: C1 is U+0080..U+009F in two bytes; any other character stays, a stray byte in
        // the C1 range is escaped.
        {"亜 \xc2\x9b[31m \xc2\xa0 \xc2\x85", TextEncoding::utf8,
         "亜 \\xc2\\x9b[31m \xc2\xa0 \\xc2\\x85"},
        {"\x9b\xe4\xba", TextEncoding::utf8, "\\x9b\xe4\xba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(with_visible_controls(c.line, c.encoding), c.shown);
    }
}

// A name in a message: bare when it holds no control, else quoted as a shell takes it back.
TEST(QuotedName, ShowsEveryControlInShellEscapes) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"/tmp/menu.dat", "/tmp/menu.dat"},
        {"it's a menu.dat", "it's a menu.dat"},
        {"メニュー.dat", "メニュー.dat"},
        {"/tmp/\x1b]0;PWN\x07.dat", "'/tmp/'$'\\033'']0;PWN'$'\\a''.dat'"},
        {"\x1b[2J", "$'\\033''[2J'"},
        {"a\nb\tc\r", "'a'$'\\n''b'$'\\t''c'$'\\r'"},
        {"x\x7f\x01\x02", "'x'$'\\177\\001\\002'"},
        // C1 as UTF-8 and as a stray byte; other characters, a no-break space included, stay.
        {"\xc2\x9b"
         "31m\xc2\xa0",
         "$'\\302\\233''31m\xc2\xa0'"},
        {"\x9b"
         "1;2H",
         "$'\\233''1;2H'"},
        // A quote inside a quoted name is closed, escaped and opened again.
        {"it's\x1b", "'it'\\''s'$'\\033'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quoted_name(c.name), c.shown);
    }
}

// A word for a command shown to be typed: one word to the shell, whatever it holds.
TEST(ShellWord, QuotesEveryWordWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"main.$$$", "'main.$$$'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
        {"a b*", "'a b*'"},
    };
    for (const auto& [word, quoted] : cases) EXPECT_EQ(shell_word(word), quoted) << word;
}

}  // namespace
