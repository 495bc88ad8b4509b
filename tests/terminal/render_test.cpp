// What the terminal is sent for the screen's cells: Japanese text on the DOS grid, control bytes
// never sent, and only what changed.
#include "terminal/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charset/charset.h"
#include "charset/sjis_literal.h"
#include "host/text_converter.h"
#include "support/utf8_text.h"

namespace {

// Codes that show plainly in the expected strings.
TerminalCodes plain_codes() {
    return {[](int row, int column) {
                return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
            },
            [](int colour, int) { return "{" + std::to_string(colour) + "}"; }};
}

void put(ScreenBuffer& screen, int row, int column, const std::string& bytes, int colour = 7) {
    for (std::size_t k = 0; k < bytes.size(); ++k)
        screen.cells[row][column + k] =
            Cell{static_cast<std::uint8_t>(bytes[k]), static_cast<std::uint8_t>(colour)};
}

std::string drawn(const std::string& bytes, AmbiguousWidth ambiguous = AmbiguousWidth::narrow) {
    ScreenBuffer screen;
    put(screen, 0, 0, bytes);
    std::string text;
    for (const Glyph& glyph : row_glyphs(screen.cells[0], ambiguous)) {
        if (glyph.column >= static_cast<int>(bytes.size())) break;
        text += glyph.text;
        if (glyph.resync) text += "|";
    }
    return text;
}

TEST(RowGlyphs, KeepsTheDosGridAndShowsNoControlByte) {
    struct Case {
        const char* name;
        std::string cells;
        std::string shown;
        AmbiguousWidth ambiguous = AmbiguousWidth::narrow;
    };
    const Case cases[] = {
        {"ASCII", "ab 1:", "ab 1:"},
        {"kanji and kana, two cells each", "表示ア"_sj, utf8(u8"表示ア")},
        {"half-width katakana, one cell each", "ｱｲﾞ"_sj, utf8(u8"ｱｲﾞ")},
        {"ambiguous on a narrow terminal: padded, then back on the grid", "★a"_sj, utf8(u8"★ |a")},
        {"ambiguous on a wide terminal", "★a"_sj, utf8(u8"★|a"), AmbiguousWidth::wide},
        {"C0 controls and DEL", std::string("a\x1b\x07\r\n\x7f") + "b", "a?????b"},
        {"bytes CP932 leaves undefined", "\x80\xa0\xfd\xfe\xff", "?????"},
        {"a lead byte with no trail byte", "\x81 a", "? a"},
        {"a lead byte before a control", "\x81\x1b", "??"},
        {"Shift-JIS C1 look-alikes are lead bytes", "\x9b\x40", utf8(u8"奸")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawn(c.cells, c.ambiguous), c.shown);
    }
}

TEST(RowGlyphs, ALeadByteInTheLastColumnStandsAlone) {
    ScreenBuffer screen;
    put(screen, 0, 78, "a\x82");
    const auto glyphs = row_glyphs(screen.cells[0], AmbiguousWidth::narrow);
    EXPECT_EQ(glyphs.back().column, 79);
    EXPECT_EQ(glyphs.back().text, "?");
}

// No byte of the screen reaches the terminal as a control: every byte value in every place.
TEST(RowGlyphs, NoByteValueBecomesAControlCode) {
    for (int lead = 0; lead < 256; ++lead) {
        ScreenBuffer screen;
        for (int x = 0; x < 80; x += 2) {
            screen.cells[0][x].byte = static_cast<std::uint8_t>(lead);
            screen.cells[0][x + 1].byte = static_cast<std::uint8_t>((lead + x * 3) & 0xFF);
        }
        int cells = 0;
        for (const Glyph& glyph : row_glyphs(screen.cells[0], AmbiguousWidth::narrow)) {
            cells += glyph.cells;
            for (std::size_t k = 0; k < glyph.text.size(); ++k) {
                const auto b = static_cast<unsigned char>(glyph.text[k]);
                ASSERT_FALSE(b < 0x20 || b == 0x7F) << lead;
                // C1 controls and U+2028/2029 in UTF-8
                if (b == 0xC2 && k + 1 < glyph.text.size()) {
                    ASSERT_FALSE(static_cast<unsigned char>(glyph.text[k + 1]) < 0xA0) << lead;
                }
                ASSERT_EQ(glyph.text.find("\xe2\x80\xa8"), std::string::npos);
                ASSERT_EQ(glyph.text.find("\xe2\x80\xa9"), std::string::npos);
            }
        }
        EXPECT_EQ(cells, 80) << lead;
    }
}

// The UTF-8 bytes iconv gives the character, empty for none or for a control.
std::string iconv_utf8(unsigned char lead, unsigned char trail) {
    static TextConverter converter("UTF-8", "CP932");
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string out;
    if (!converter.convert(std::string_view(bytes, trail ? 2 : 1), out)) return {};
    const bool control = out.size() == 1 || out == "\xe2\x80\xa8" || out == "\xe2\x80\xa9" ||
                         (out.size() == 2 && static_cast<unsigned char>(out[0]) == 0xC2 &&
                          static_cast<unsigned char>(out[1]) < 0xA0);
    return control ? std::string() : out;
}

// Every double-byte character and every half-width kana is sent in the bytes iconv gives it.
TEST(RowGlyphs, EveryCharacterIsSentInIconvsBytes) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const auto l = static_cast<unsigned char>(lead), t = static_cast<unsigned char>(trail);
            const bool single = trail == 0;
            if (single ? lead < 0xA1 || lead > 0xDF : !is_shift_jis_lead(l)) continue;
            ScreenBuffer screen;
            put(screen, 0, 0,
                single ? std::string(1, static_cast<char>(l))
                       : std::string{static_cast<char>(l), static_cast<char>(t)});
            const Glyph glyph = row_glyphs(screen.cells[0], AmbiguousWidth::wide).front();
            const std::string expected = iconv_utf8(l, t);
            SCOPED_TRACE(testing::Message() << std::hex << lead << " " << trail);
            if (glyph.cells == (single ? 1 : 2) && glyph.text != std::string(glyph.cells, '?')) {
                ASSERT_EQ(glyph.text, expected);
            } else if (glyph.cells == 2) {
                ASSERT_TRUE(expected.empty() || locale_width(cp932_to_unicode(l, t)) < 1);
            }
        }
    }
}

TEST(ScreenRenderer, SendsOnlyWhatChanged) {
    ScreenRenderer renderer(plain_codes());
    ScreenBuffer screen;
    EXPECT_EQ(renderer.update(screen), "");  // a blank screen on a cleared terminal

    put(screen, 2, 4, "AB", 3);
    EXPECT_EQ(renderer.update(screen), "<2,4>{3}AB");
    EXPECT_EQ(renderer.update(screen), "");

    put(screen, 2, 6, "C", 3);  // the colour is still set
    EXPECT_EQ(renderer.update(screen), "<2,6>C");

    // A blank's foreground colour does not show: recolouring blanks sends nothing.
    put(screen, 5, 0, "   ", 6);
    EXPECT_EQ(renderer.update(screen), "");

    // Two changes on a row go out as one run; other rows stay untouched.
    put(screen, 7, 1, "x", 7);
    put(screen, 7, 3, "y", 7);
    EXPECT_EQ(renderer.update(screen), "<7,1>{7}x y");

    renderer.forget();  // the terminal was cleared: everything is drawn again
    EXPECT_EQ(renderer.update(screen), "<2,4>{3}ABC<7,1>{7}x y");
}

TEST(ScreenRenderer, RedrawsWholeDoubleByteCharacters) {
    ScreenRenderer renderer(plain_codes());
    ScreenBuffer screen;
    put(screen, 0, 0, "漢字"_sj);
    put(screen, 2, 0, "ab");
    put(screen, 3, 0, "a漢"_sj);
    put(screen, 4, 0, "漢"_sj);
    renderer.update(screen);
    // The second half of 漢 changes: the row is drawn from the character's first cell.
    put(screen, 0, 1, " ");
    EXPECT_EQ(renderer.update(screen), "<0,0>? ");
    // A pair over two single cells, and a pair moved by one cell.
    put(screen, 2, 0, "字"_sj);
    put(screen, 3, 0, "漢b"_sj);
    EXPECT_EQ(renderer.update(screen), "<2,0>" + utf8(u8"字") + "<3,0>" + utf8(u8"漢b"));
    // Its first half overwritten, the trail byte stands alone (BFh is a half-width katakana).
    put(screen, 4, 0, "x");
    EXPECT_EQ(renderer.update(screen), "<4,0>x" + utf8(u8"ｿ"));
    // After an ambiguous character the cursor is put back on the grid.
    put(screen, 1, 0, "★b"_sj);
    EXPECT_EQ(renderer.update(screen), "<1,0>" + utf8(u8"★ ") + "<1,2>b");
}

TEST(ScreenRenderer, ClipsToTheTerminal) {
    ScreenRenderer renderer(plain_codes());
    renderer.set_size(10, 3);
    ScreenBuffer screen;
    put(screen, 0, 7, "ab漢x"_sj);  // 漢 would straddle the edge
    put(screen, 4, 0, "below");
    EXPECT_EQ(renderer.update(screen), "<0,7>{7}ab");

    // A terminal that would scroll keeps its last cell blank.
    renderer.set_last_cell_scrolls(true);
    put(screen, 2, 7, "xyz");
    EXPECT_EQ(renderer.update(screen), "<2,7>xy");

    // Grown, the terminal is cleared and shows the rows that did not fit.
    renderer.set_size(80, 6);
    renderer.set_last_cell_scrolls(false);
    renderer.forget();
    EXPECT_EQ(renderer.update(screen), "<0,7>{7}ab" + utf8(u8"漢") + "x<2,7>xyz<4,0>below");
}

// Without colours the bar is the one thing besides brightness that shows: its text in reverse
// (a background), not the blanks that clear the rest of its row.
TEST(ScreenRenderer, MonochromeShowsTheBarInReverse) {
    const struct {
        const char* name;
        std::string text;     // in the bar's colour, from column 0, then blanks of that colour
        std::string colours;  // per column as sent: r reverse, p plain
    } cases[] = {
        {"text and the blank inside it", "1:a b", "rrrrrpp"},
        {"blanks only", "", "ppppppp"},
    };
    for (const auto& c : cases) {
        ScreenBuffer screen;
        screen.bar_colour = 7;
        put(screen, 0, 0, c.text + std::string(7 - c.text.size(), ' '), 7);
        Cell out[80];
        monochrome_row(screen.cells[0], screen.bar_colour, out);
        std::string colours;
        for (int x = 0; x < 7; ++x) colours += out[x].colour == 0x70 ? 'r' : 'p';
        EXPECT_EQ(colours, c.colours) << c.name;
    }
    ScreenRenderer renderer(plain_codes());
    renderer.set_monochrome(true);
    ScreenBuffer screen;
    screen.bar_colour = 7;
    put(screen, 0, 0, "1:A  ", 7);
    put(screen, 1, 0, "2:B", 3);
    put(screen, 2, 0, "3:C", 14);  // bright stays bright
    EXPECT_EQ(renderer.update(screen), "<0,0>{112}1:A<1,0>{7}2:B<2,0>{15}3:C");
    // The bar moves: both rows are sent again, though their colours alone changed.
    put(screen, 0, 0, "1:A", 3);
    put(screen, 1, 0, "2:B", 7);
    EXPECT_EQ(renderer.update(screen), "<0,0>{7}1:A<1,0>{112}2:B");
}

}  // namespace
