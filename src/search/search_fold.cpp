/*
 * Reduces text to one spelling, so that differences of case, of width and between hiragana and
 * katakana do not hide a match. fold_for_search draws characters through take_valid_utf8, folds
 * each and holds the latest back until the next shows whether a voiced mark joins it. The joining
 * tests expect a kana already folded but a mark still in its half-width form.
 */
#include "search/search_fold.h"

#include "charset/charset.h"
#include "charset/text_encoding.h"

namespace {

constexpr char32_t kHalfWidthFirst = 0xFF61;  // ｡
constexpr char32_t kHalfVoiced = 0xFF9E;      // ﾞ
constexpr char32_t kHalfSemiVoiced = 0xFF9F;  // ﾟ

// The full-width forms of U+FF61 (｡) to U+FF9D (ﾝ).
constexpr char16_t kFullWidthKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3};

// Plain, voiced and semi-voiced forms follow one another here, so every third code point is a
// plain kana.
bool takes_semi_voiced_mark(char32_t kana) {
    return kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0;  // ハ to ホ
}

bool takes_voiced_mark(char32_t kana) {
    // Plain kana are odd up to チ (0x30C1); the small ッ at 0x30C3 then shifts ツ, テ and ト to even.
    const bool ka_to_chi = kana >= 0x30AB && kana <= 0x30C1 && kana % 2 == 1;
    const bool tsu_te_to = kana == 0x30C4 || kana == 0x30C6 || kana == 0x30C8;
    return ka_to_chi || tsu_te_to || takes_semi_voiced_mark(kana) || kana == 0x30A6;
}

// A voiced mark after a kana that has a voiced form becomes part of it: ｶﾞ is ガ as typed.
bool join_mark(char32_t mark, char32_t& previous) {
    if (mark == kHalfVoiced && takes_voiced_mark(previous)) {
        // The voiced form is the next code point, カ 0x30AB to ガ 0x30AC, but ウ is followed by the
        // small ェ.
        previous = previous == 0x30A6 ? 0x30F4 : previous + 1;  // ウ and its mark are ヴ
        return true;
    }
    if (mark == kHalfSemiVoiced && takes_semi_voiced_mark(previous)) {
        previous += 2;
        return true;
    }
    return false;
}

char32_t folded(char32_t c) {
    // Must come before the capitals: Ａ 0xFF21 becomes 0x41 here and 'a' below.
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII
    if (c == 0x3000) return ' ';
    if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
    if (c >= kHalfWidthFirst && c < kHalfVoiced) return kFullWidthKana[c - kHalfWidthFirst];
    if (c == kHalfVoiced) return 0x309B;
    if (c == kHalfSemiVoiced) return 0x309C;
    // Hiragana to katakana: あ 0x3042 becomes ア 0x30A2.
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) return c + 0x60;
    return c;
}

}  // namespace

char32_t fold_character(char32_t c) {
    return folded(c);
}

bool join_voiced_mark(char32_t mark, char32_t& kana) {
    return (mark == kHalfVoiced || mark == kHalfSemiVoiced) && join_mark(mark, kana);
}

// On success `text` starts right after the character taken, so a caller can step back by the
// length to its bytes.
int take_valid_utf8(std::string_view& text, char32_t& c) {
    while (!text.empty()) {
        const int length = utf8_character(text, c);
        if (length > 0) {
            text.remove_prefix(static_cast<std::size_t>(length));
            return length;
        }
        // A negative length skips that many bytes; zero drops the rest, which ends the loop.
        text.remove_prefix(length < 0 ? static_cast<std::size_t>(-length) : text.size());
    }
    return 0;
}

std::string fold_for_search(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t pending = 0;  // held back for a voiced mark that may follow
    bool has_pending = false;
    for (char32_t c = 0; take_valid_utf8(text, c) > 0;) {
        // After ｶﾞ the held ガ takes no second mark, so another ﾞ is written separately.
        if (has_pending && join_voiced_mark(c, pending)) continue;
        if (has_pending) append_utf8(out, pending);
        pending = folded(c);
        has_pending = true;
    }
    if (has_pending) append_utf8(out, pending);
    return out;
}
