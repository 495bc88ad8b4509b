// zel's texts through a catalogue a translator adds: the screen holds what CP932 can, the
// messages take the locale's charset, and the C library's reason comes in the same language.
#include "console/translation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {

// A catalogue of language `language` built from `entries` (the body of a .po file) into a
// scratch directory that zel's texts are then read from, with LANGUAGE naming it.
class AddedLanguage : public testing::Test {
  protected:
    void use(const std::string& language, const std::string& entries) {
        const std::string folder = dir.path(language + "/LC_MESSAGES");
        ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
        write_file(dir.path("added.po"),
                   "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
                       "\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + entries);
        ASSERT_EQ(std::system((std::string(ZEL_MSGFMT) + " -o '" + folder + "/zel.mo' '" +
                               dir.path("added.po") + "'")
                                  .c_str()),
                  0);
        setenv("LANGUAGE", language.c_str(), 1);
        set_catalogue_directory(dir.dir().c_str());
    }
    void TearDown() override {
        setenv("LANGUAGE", "ja", 1);
        set_catalogue_directory(ZEL_CATALOGUE_DIR);
    }
    ScratchDir dir;
};

TEST_F(AddedLanguage, ScreenTakesWhatCp932HoldsAndMessagesTheLocalesCharset) {
    use("de",
        "msgid \"no match\"\nmsgstr \"keine Treffer\"\n\n"
        "msgid \"%d found\"\nmsgstr \"%d gefunden: Größe\"\n\n"
        "msgid \"not set\"\nmsgstr \"nicht gesetzt: Größe\"\n");
    struct Case {
        const char* english;
        std::string screen;
    };
    const Case cases[] = {
        {"no match", "keine Treffer"},
        {"%d found", "%d found"},  // no "ö" in CP932: the English, not a mark in a German text
        {"not in the catalogue", "not in the catalogue"},
    };
    for (const Case& c : cases) EXPECT_EQ(screen_text(c.english), c.screen) << c.english;
    EXPECT_EQ(message_text("not set"), "nicht gesetzt: Größe");  // the test's locale is UTF-8
    EXPECT_EQ(message_text("no terminal to show the menu on"), "no terminal to show the menu on");
    EXPECT_EQ(system_reason(ENOENT), "Datei oder Verzeichnis nicht gefunden");
}

// The C library has no words in this language: its English, as with no catalogue at all; the
// Japanese catalogue gets the C library's Japanese.
TEST_F(AddedLanguage, ReasonIsEnglishWhereTheCLibraryLacksTheLanguage) {
    EXPECT_EQ(system_reason(ENOENT), "そのようなファイルやディレクトリはありません");
    use("tlh", "msgid \"not set\"\nmsgstr \"tlhIngan\"\n");
    EXPECT_EQ(message_text("not set"), "tlhIngan");
    EXPECT_EQ(system_reason(ENOENT), "No such file or directory");
    // gettext reads LANGUAGE afresh once a binding changes.
    setenv("LANGUAGE", "", 1);
    set_catalogue_directory(ZEL_CATALOGUE_DIR);
    EXPECT_EQ(message_text("not set"), "not set");
    EXPECT_EQ(system_reason(ENOENT), "No such file or directory");
}

}  // namespace
