// The screen in the language of the message locale: Japanese where it names Japanese, English
// everywhere else (no locale at all, C.UTF-8, en_US.UTF-8, de_DE.UTF-8), the menu's own text
// untouched either way.
#include <locale.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tmux/tmux_harness.h"

namespace {

// Runs one short session per locale and checks four texts of the interface against the strings of
// that case. Each case carries the environment for zel, the locale the machine must have and the
// expected wording. The single test walks from the menu through the search, the delete question
// and the number entry, waiting for the screen after each step so that the next keys reach the
// right dialog.
struct LanguageCase {
    const char* name;
    std::vector<std::string> environment;
    const char* locale;  // needed on this machine; nullptr: none
    // `found` holds what follows the count, its blank included where the language has one: "1" + "
    // found" gives "1 found", "1" + "件" gives "1件".
    std::string no_match, found, delete_heading, number_entry;
};

class ScreenLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(ScreenLanguage, SearchDialogAndNumberEntrySpeakIt) {
    const LanguageCase& c = GetParam();
    if (c.locale) {
        // Only a probe: the locale is opened and freed, never made current, so the test's own
        // process keeps its locale. A null result means the machine lacks it, and the case is
        // skipped instead of failing on the fallback language.
        locale_t found = newlocale(LC_ALL_MASK, c.locale, nullptr);
        if (!found) GTEST_SKIP() << c.locale << " is not generated (make test generates it)";
        freelocale(found);
    }
    TmuxOptions options;
    // The session's directory is needed to write menu.dat, so zel is started by hand once the file
    // is there.
    options.start = false;
    options.environment = c.environment;
    TmuxSession zel({"menu.dat"}, options);
    write_file(zel.path("menu.dat"), "#t\napple x\n/child y\nbanana z\n");
    zel.start();
    ASSERT_TRUE(zel.wait_for("2:banana"));
    zel.send_text("/zzq");
    EXPECT_TRUE(zel.wait_for(c.no_match));
    // One BSpace for each letter of "zzq"; the search stays open and "ban" then matches banana
    // alone.
    zel.send_keys({"BSpace", "BSpace", "BSpace"});
    zel.send_text("ban");
    EXPECT_TRUE(zel.wait_for("1" + c.found));
    zel.send_keys({"Escape"});
    EXPECT_TRUE(zel.wait_for("1:apple"));
    zel.send_keys({"DC"});
    EXPECT_TRUE(zel.wait_for(c.delete_heading));
    zel.send_keys({"Escape"});
    EXPECT_TRUE(zel.wait_for("2:banana"));
    zel.send_text("2");
    EXPECT_TRUE(zel.wait_for(c.number_entry + "2"));
}

// The case name becomes part of the test's name, where googletest takes only letters, digits and
// underscores: hence "C_UTF_8".
INSTANTIATE_TEST_SUITE_P(
    Locales, ScreenLanguage,
    testing::Values(LanguageCase{"C_UTF_8",
                                 {"LANGUAGE="},
                                 nullptr,
                                 "no match",
                                 " found",
                                 " ---- Delete entry ----",
                                 " Number :"},
                    LanguageCase{"NoLocale",
                                 {"LANG=", "LC_ALL=", "LC_CTYPE=", "LANGUAGE="},
                                 nullptr,
                                 "no match",
                                 " found",
                                 " ---- Delete entry ----",
                                 " Number :"},
                    LanguageCase{"en_US_UTF_8",
                                 {"LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8", "LANGUAGE="},
                                 "en_US.UTF-8",
                                 "no match",
                                 " found",
                                 " ---- Delete entry ----",
                                 " Number :"},
                    LanguageCase{"de_DE_UTF_8",
                                 {"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8", "LANGUAGE="},
                                 "de_DE.UTF-8",
                                 "no match",
                                 " found",
                                 " ---- Delete entry ----",
                                 " Number :"},
                    LanguageCase{"ja_JP_UTF_8",
                                 {"LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8", "LANGUAGE="},
                                 "ja_JP.UTF-8",
                                 utf8(u8"該当なし"),
                                 utf8(u8"件"),
                                 utf8(u8" ---- 項目の削除 ----"),
                                 utf8(u8" 番号入力 :")}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

}  // namespace
