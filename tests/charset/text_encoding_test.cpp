// Telling UTF-8 files from Shift-JIS ones, and the Shift-JIS form of UTF-8 text: the marks for
// what Shift-JIS cannot hold and for what must never reach the terminal.
#include "charset/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/sjis_literal.h"
#include "support/utf8_text.h"

namespace {

// Checks the encoding guess and both conversion directions by running tables of byte strings
// through them and comparing the results exactly. detected() feeds a string in blocks to a fresh
// EncodingDetector, so one case can be repeated with other cuts and with either setting of the
// vector switch. form() does the same service for shift_jis_form, turning its buffer, length and
// count of bytes taken into one string. The tests share no state, so a new case is a new table
// row.
TextEncoding detected(const std::string& bytes, std::size_t block, bool vector) {
    EncodingDetector detector(vector);
    // The last block may be short, as substr stops at the end of the string. An empty string feeds
    // nothing, so result() must also answer for a detector that has seen no byte. Once feed()
    // returns false the rest is withheld, so the answer must already be settled by then.
    for (std::size_t k = 0; k < bytes.size(); k += block)
        if (!detector.feed(std::string_view(bytes).substr(k, block))) break;
    return detector.result();
}

TEST(EncodingDetector, UTF8NeedsABomOrValidTextWithANonAsciiCharacter) {
    constexpr auto kUtf8 = TextEncoding::utf8;
    constexpr auto kShiftJis = TextEncoding::shift_jis;
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding expected;
    };
    // Only characters beyond ASCII weigh against stray bytes: three kana and one stray byte fail
    // although the line has ASCII too. A cut character counts with every byte it has: E9 80 FF is
    // three strays, which need 3 * 4 = 12 characters, so twelve kana pass and eleven do not. Four
    // strays fail even beside 25 kana.
    const Case cases[] = {
        {"empty", "", kShiftJis},
        {"ASCII only", "#menu\r\nls -la\r\n", kShiftJis},
        {"Japanese in UTF-8", utf8(u8"# メニュー\n<ファイル> ls\n"), kUtf8},
        {"two, three and four bytes", utf8(u8"é 表 😀"), kUtf8},
        {"Shift-JIS Japanese", "# \x83\x81\x83\x6A\x83\x85\x81\x5B\n", kShiftJis},
        {"half-width katakana in Shift-JIS", "\xB1\xB2\n", kShiftJis},
        {"a BOM alone", "\xEF\xBB\xBF", kUtf8},
        {"a BOM before ASCII", "\xEF\xBB\xBFls\n", kUtf8},
        {"a BOM before invalid bytes", "\xEF\xBB\xBF\x83\x81\n", kUtf8},
        {"the start of a BOM only", "\xEF\xBB", kShiftJis},
        {"overlong slash", "a\xC0\xAF", kShiftJis},
        {"overlong three bytes", "\xE0\x80\xAF", kShiftJis},
        {"overlong four bytes", "\xF0\x80\x80\xAF", kShiftJis},
        {"a surrogate", "\xED\xA0\x80", kShiftJis},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kShiftJis},
        {"U+10FFFF itself", "\xF4\x8F\xBF\xBF", kUtf8},
        {"a five-byte form", "\xF8\x88\x80\x80\x80", kShiftJis},
        {"a lone continuation byte", "ab\x80", kShiftJis},
        {"a character cut at the end", utf8(u8"表").substr(0, 2), kShiftJis},
        {"valid text, then Shift-JIS", utf8(u8"表\n") + "\x95\x5C\n", kShiftJis},
        // Mostly UTF-8: a few stray bytes, and four valid characters for each.
        {"a Latin-1 letter in a comment of a UTF-8 menu",
         utf8(u8"# メニュー\n<ファイル> ls\n") + " caf\xE9\n", kUtf8},
        {"a Shift-JIS kanji in a UTF-8 menu", utf8(u8"# メニュー\n<ファイル> ls\n") + "\x95\x5C\n",
         kUtf8},
        {"one stray byte and three characters", utf8(u8"# メニュ\n") + "\xE9\n", kShiftJis},
        {"three stray bytes and twelve characters",
         utf8(u8"あいうえおかきくけこさし") + "\xE9\x80\xFF", kUtf8},
        {"three stray bytes and eleven characters",
         utf8(u8"あいうえおかきくけこさ") + "\xE9\x80\xFF", kShiftJis},
        {"four stray bytes",
         utf8(u8"あいうえおかきくけこさしすせそたちつてとなにぬねの") + "\xE9\x80\xFF\xFE",
         kShiftJis},
        {"a byte that begins no character, last of a block", std::string(31, 'x') + "\xFF",
         kShiftJis},
        {"a Shift-JIS line that holds UTF-8 by chance", "\xC3\xBD\xC3\xBD\xC4\n", kShiftJis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // However the file's reads cut it, 32 bytes at a time or byte by byte; at the start or
        // the end of a block of 32, or across two.
        for (bool vector : {true, false}) {
            // A BOM counts only at the start.
            const bool bom = c.bytes.starts_with(kUtf8Bom);
            // Thirty letters put a three-byte character on bytes 30, 31 and 32, across the edge of
            // a 32-byte block. Being ASCII, they leave the balance of characters and stray bytes
            // as it was.
            for (const std::string& padding : {std::string(), std::string(30, 'a')}) {
                // Behind padding, EF BB BF is just one more three-byte character. The case with 83
                // 81 after it would then have one character against two strays and turn into
                // Shift-JIS.
                if (!padding.empty() && bom) continue;
                for (std::size_t block : {std::size_t{4096}, std::size_t{1}, std::size_t{7}})
                    EXPECT_EQ(detected(padding + c.bytes, block, vector), c.expected)
                        << vector << " " << padding.size() << " " << block;
            }
        }
    }
}

// Stray bytes between any two characters of a UTF-8 text, at every offset from a block of 32
// bytes: the vector
// check finds what the byte-by-byte one finds, and so do both whatever the blocks fed.
TEST(EncodingDetector, StrayBytesAreCountedWhereverTheyStand) {
    // Forty times four bytes give 160 bytes, or five blocks of 32. The 40 kanji are far more than
    // the twelve that three strays need, so the number of stray bytes alone decides the result.
    std::string text;
    for (int k = 0; k < 40; ++k) text += utf8(u8"表a");
    for (const std::string& stray :
         {std::string("\xE9"), std::string("\xE3\x81"), std::string("\x80\x80\x80"),
          std::string("\xE9\xE9\xE9\xE9"), std::string("\xFF"), std::string("\xC0\xC1\xF5\xFF")}) {
        const auto expected = stray.size() <= 3 ? TextEncoding::utf8 : TextEncoding::shift_jis;
        for (std::size_t at = 0; at <= text.size(); ++at) {
            // A stray put there would split the kanji, whose own bytes could then become strays
            // too, and stray.size() would no longer be the true count.
            if (at % 4 == 1 || at % 4 == 2) continue;  // inside a 表
            const std::string bytes = text.substr(0, at) + stray + text.substr(at);
            // Blocks of five against a text that repeats every four bytes move the cut along, so
            // it falls at each position within a character.
            for (bool vector : {true, false})
                for (std::size_t block : {std::size_t{4096}, std::size_t{5}})
                    ASSERT_EQ(detected(bytes, block, vector), expected)
                        << stray.size() << " at " << at << " " << vector << " " << block;
        }
    }
}

std::string form(const std::string& text, int room = 1000) {
    // The text's own size is enough room: two bytes at most replace a character of three or four,
    // and a byte that is no character becomes one mark. This bound matters because the default
    // room of 1000 does not protect a shorter buffer.
    std::string out(text.size(), '\0');
    int used = 0;
    out.resize(static_cast<std::size_t>(shift_jis_form(text, out.data(), room, used)));
    return out;
}

TEST(ShiftJisForm, CharactersAsShiftJisHoldsThemAndOneMarkOfTheirWidthForTheRest) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The input is read as UTF-8 only, so 83 81, a katakana in Shift-JIS, gives two marks. A valid
    // character gets one mark however many bytes it has: C2 85 is a single "?", while the cut E8
    // A1 gives two.
    const Case cases[] = {
        {"ASCII and controls as they are", "a\t\x1b\x7f~\\", "a\t\x1b\x7f~\\"},
        {"kanji, kana and full-width forms", utf8(u8"表ソア１＊"), "表ソア１＊"_sj},
        {"half-width katakana", utf8(u8"ｱﾞ"), "ｱﾞ"_sj},
        {"Greek and Cyrillic that CP932 has", utf8(u8"αЖ"), "αЖ"_sj},
        {"NEC and IBM extensions", utf8(u8"①Ⅰ髙"), "①Ⅰ"_sj + std::string("\xFB\xFC")},
        {"the JIS wave dash as CP932's", utf8(u8"〜"), "～"_sj},
        {"an emoji: a wide mark", utf8(u8"a😀b"), "a〓b"_sj},
        {"a JIS X 0213 kanji: a wide mark", utf8(u8"俱𠀋"), "〓〓"_sj},
        {"Hangul: a wide mark", utf8(u8"한"), "〓"_sj},
        {"accented Latin: a narrow mark", utf8(u8"café"), "caf?"},
        {"a yen sign is no backslash", utf8(u8"¥"), "?"},
        {"C1 controls", "\xC2\x85\xC2\x9B", "??"},
        {"bidirectional override and isolate", utf8(u8"a\u202Eb\u2066c\u2069"), "a?b?c?"},
        {"zero-width and format characters", utf8(u8"a\u200Bb\u200Dc\uFEFF\u00AD\u2060"),
         "a?b?c???"},
        {"line and paragraph separators", utf8(u8"\u2028\u2029"), "??"},
        {"a combining accent", utf8(u8"e\u0301"), "e?"},
        {"bytes that are no character, one mark each", "a\x83\x81\xE8\xA1", "a????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(form(c.text), c.expected);
    }
}

TEST(ShiftJisForm, ACutKeepsWholeCharactersAndTellsTheBytesTaken) {
    const std::string text = utf8(u8"a表😀éb");
    struct Case {
        int room;
        std::string expected;
        int used;
    };
    // The text takes 1, 3, 4, 2 and 1 bytes in UTF-8 and 1, 2, 2, 1 and 1 in Shift-JIS. With room
    // for 4, "a表" fills 3 and the wide mark does not fit in the last byte: the conversion stops
    // there, with 4 bytes taken, and does not go on to the narrower é.
    const Case cases[] = {{0, "", 0},           {1, "a", 1},          {2, "a", 1},
                          {3, "a表"_sj, 4},     {4, "a表"_sj, 4},     {5, "a表〓"_sj, 8},
                          {6, "a表〓?"_sj, 10}, {7, "a表〓?b"_sj, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        char out[16];
        // Starts at a value no case expects, so that room 0 passes only if the call itself sets
        // the count to 0.
        int used = -1;
        int length = shift_jis_form(text, out, c.room, used);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), c.expected);
        EXPECT_EQ(used, c.used);
        // Measuring alone gives the same.
        EXPECT_EQ(shift_jis_form(text, nullptr, c.room, used), length);
    }
}

TEST(ShiftJisToUtf8, GivesTheCharactersBackAndMarksWhatIsNone) {
    std::string out;
    EXPECT_TRUE(shift_jis_to_utf8("表ｱ a①"_sj + std::string("\xFA\x40"), out));
    EXPECT_EQ(out, utf8(u8"表ｱ a①ⅰ"));
    out.clear();
    // A failed conversion still goes through to the end. 81 cannot pair with a space and 85 40 is
    // no character, so each lead byte becomes "?" and the ASCII byte after it is kept; the lone 80
    // is marked as well.
    EXPECT_FALSE(shift_jis_to_utf8("a\x81\x20\x85\x40\x80", out));
    EXPECT_EQ(out, "a? ?@?");
}

TEST(HoldsOnlyShiftJis, TrueOnlyForTextTheFieldEditorGivesBackUnchanged) {
    EXPECT_TRUE(holds_only_shift_jis(utf8(u8"ls -la 表示 ｶﾅ ①")));
    // Most of these would come back as a mark. The wave dash does have a code, but shares it with
    // the full-width tilde and would come back as that.
    for (std::u8string text : {u8"😀", u8"é", u8"〜", u8"\u202E", u8"\u00A5"})
        EXPECT_FALSE(holds_only_shift_jis(utf8(text.c_str()))) << utf8(text.c_str());
    // These bytes are a katakana in Shift-JIS, but the text is taken as UTF-8, where 83 cannot
    // begin a character.
    EXPECT_FALSE(holds_only_shift_jis("\x83\x81"));
    // Of two codes for one character, CP932 writes the IBM one: 纊 read from an NEC-selected
    // code would come back as another.
    EXPECT_TRUE(holds_only_shift_jis(utf8(u8"纊")));
}

}  // namespace
