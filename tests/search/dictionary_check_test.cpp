// What C/Migemo is given to read: dictionaries of its forms only, never a file it would crash on.
#include "search/dictionary_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/test_support.h"
#include "support/utf8_text.h"

namespace {

// Each case differs from an accepted text in one respect where it can, so a refusal points to one
// rule. The form decides too: three fields on a line pass as words (a reading with two words) but
// not as a table, and ";;" opens a comment only in words.
TEST(DictionaryCheck, TakesTheFormsAndNothingElse) {
    // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string noise(4096, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    const std::string words = utf8(u8";; a comment\nあい\t愛\t相\nおおきい\t大きい\n");
    struct Case {
        const char* name;
        std::string text;
        DictionaryForm form;
        bool usable;
    };
    // Literals are split after a hex escape where the next letter is a hex digit: "\x9b" followed
    // by "b" would otherwise be read as one longer escape. The bytes C2 9B are valid UTF-8 for
    // U+009B, so that case is refused for the character, not the encoding.
    const Case cases[] = {
        {"words", words, DictionaryForm::words, true},
        {"CR LF, no last line end, an empty line", utf8(u8"あい\t愛\r\n\r\nかき\t柿"),
         DictionaryForm::words, true},
        {"table", "# roma\n\na\t" + utf8(u8"あ") + "\nka\t" + utf8(u8"か") + "\n",
         DictionaryForm::table, true},
        {"empty", "", DictionaryForm::words, true},
        {"gzipped", "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03" + words, DictionaryForm::words,
         false},
        {"binary",
         "\x7f"
         "ELF\x02\x01\x01" +
             std::string(8, '\0'),
         DictionaryForm::words, false},
        {"random", noise, DictionaryForm::words, false},
        {"NUL", utf8(u8"あい\t愛") + std::string(1, '\0') + "\n", DictionaryForm::words, false},
        {"not UTF-8", "a\t\xff\xfe\n", DictionaryForm::words, false},
        {"a C1 character",
         "a\t\xc2\x9b"
         "b\n",
         DictionaryForm::words, false},
        {"no tab", "just text\n", DictionaryForm::words, false},
        {"no reading", "\tword\n", DictionaryForm::words, false},
        {"an empty word", "a\t\n", DictionaryForm::words, false},
        {"a table line of three", "a\tb\tc\n", DictionaryForm::table, false},
        {"a words comment in a table", ";; x\n", DictionaryForm::table, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dictionary_text_usable(c.text, c.form), c.usable) << c.name;
}

// The file itself and the tables beside it: what C/Migemo opens.
TEST(DictionaryCheck, OpensOnlyAReadableRegularFileWithUsableTables) {
    ScratchDir dir;
    const std::string dictionary = dir.path("migemo-dict");
    write_file(dictionary, utf8(u8"あい\t愛\n"));
    // No table lies beside the dictionary yet, and that alone is no reason to refuse it.
    EXPECT_TRUE(migemo_dictionary_usable(dictionary));
    write_file(dir.path("roma2hira.dat"), "a\t" + utf8(u8"あ") + "\n");
    EXPECT_TRUE(migemo_dictionary_usable(dictionary));
    // The dictionary stays as it was, so the refusal comes from the overwritten table alone.
    write_file(dir.path("roma2hira.dat"), std::string("\x1f\x8b\x08", 3));
    EXPECT_FALSE(migemo_dictionary_usable(dictionary));
    EXPECT_FALSE(migemo_dictionary_usable(dir.path("missing")));
    EXPECT_FALSE(migemo_dictionary_usable(dir.dir()));
    // A device that can be opened but never reaches an end of file.
    EXPECT_FALSE(migemo_dictionary_usable("/dev/zero"));
    // This needs the installed file: where it is absent, the check fails as for any missing path.
    EXPECT_TRUE(migemo_dictionary_usable("/usr/share/cmigemo/utf-8/migemo-dict"))
        << "the dictionary that make test installs is refused";
}

}  // namespace
