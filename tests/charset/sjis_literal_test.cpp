// The _sj literal: UTF-8 source text becomes the CP932 bytes iconv gives, at compile time.
#include "charset/sjis_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Characters CP932 holds in the fewest bytes, the 5Ch trail byte, and the forms that tables
// disagree on: these all are iconv's CP932.
static_assert("表ソ"_sjv == "\x95\x5C\x83\x5C");
static_assert("ｱﾞ｡"_sjv == "\xB1\xDE\xA1");
static_assert("〜～"_sjv == "\x81\x60\x81\x60");
static_assert("①Ⅰ¬"_sjv == "\x87\x40\x87\x54\x81\xCA");
static_assert("a\\\n"_sjv == "a\\\n");
static_assert(""_sjv.empty());

TEST(SjisLiteral, IsOneNulTerminatedArrayPerText) {
    const char* text = "表示"_sj;
    EXPECT_EQ(std::string(text), "\x95\x5C\x8E\xA6");
    EXPECT_EQ(text, "表示"_sj);  // the same storage wherever it is written
    EXPECT_EQ(
        "データー"
        "ファイル"_sjv,
        "データーファイル"_sjv);
}

}  // namespace
