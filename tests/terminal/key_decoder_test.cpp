// Terminal bytes to DOS keys and mouse reports: both keyboard conventions, typed Japanese text,
// broken input, and input cut anywhere.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/sjis_literal.h"
#include "support/utf8_text.h"

namespace {

// A key without a character comes as two bytes, 0 and then its scan code: up is 00 48. The braces
// build the string from a list of characters, so the leading 0 is kept instead of ending it.
std::string scan(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

// Decodes `bytes` in one piece and then lets whatever is left time out.
TerminalInput decode_all(const std::string& bytes) {
    // A fresh decoder for each call, so no held button or half-read sequence passes from one case
    // to the next.
    InputDecoder decoder;
    TerminalInput out;
    decoder.decode(bytes, false, out);
    // An empty piece brings no bytes, only the timeout. It settles what the first call had to
    // leave open: a lone 1Bh becomes the Esc key, while "\x1b[" comes to nothing.
    decoder.decode({}, true, out);
    return out;
}

// `bytes` and `keys` are std::string because both may hold a 0 byte, as with Ctrl-@ and the scan
// codes.
struct KeyCase {
    const char* name;
    std::string bytes;
    std::string keys;
};

// Several spellings of a key must meet in one scan code: ESC [ H, ESC O H, ESC [ 1 ~ and ESC [ 7 ~
// all give 47h. Modifiers are dropped for arrows and function keys, so Ctrl-up (ESC [ 1 ; 5 A) is
// plain 48h. What gives no key must still be swallowed to its end, which the trailing "a" in some
// rows shows: after a hundred digits and "~", "a" is all that is left.
TEST(KeyDecoder, GivesTheKeysAsTheDosConsoleDoes) {
    const KeyCase cases[] = {
        {"Enter", "\r", "\r"},
        {"Ctrl-J stays apart from Enter", "\n", "\n"},
        {"erase key 7Fh", "\x7f", "\b"},
        {"Ctrl-H", "\b", "\b"},
        {"Tab", "\t", "\t"},
        {"PC-98 up, Ctrl-K", "\x0b", "\x0b"},
        {"PC-98 right, Ctrl-L", "\x0c", "\x0c"},
        {"Ctrl-@ as 0 and its scan code", std::string(1, '\0'), scan(0x03)},
        {"text", "ab1 ", "ab1 "},
        {"up", "\x1b[A", scan(0x48)},
        {"down", "\x1b[B", scan(0x50)},
        {"right", "\x1b[C", scan(0x4D)},
        {"left", "\x1b[D", scan(0x4B)},
        {"up, application mode", "\x1bOA", scan(0x48)},
        {"left, application mode", "\x1bOD", scan(0x4B)},
        {"up with Ctrl", "\x1b[1;5A", scan(0x48)},
        {"home", "\x1b[H", scan(0x47)},
        {"home, application mode", "\x1bOH", scan(0x47)},
        {"home, vt220", "\x1b[1~", scan(0x47)},
        {"home, rxvt", "\x1b[7~", scan(0x47)},
        {"end", "\x1b[F", scan(0x4F)},
        {"end, vt220", "\x1b[4~", scan(0x4F)},
        {"page up", "\x1b[5~", scan(0x49)},
        {"page down", "\x1b[6~", scan(0x51)},
        {"insert", "\x1b[2~", scan(0x52)},
        {"delete", "\x1b[3~", scan(0x53)},
        {"F1", "\x1bOP", scan(0x3B)},
        {"F4", "\x1bOS", scan(0x3E)},
        {"F1, Linux console", "\x1b[[A", scan(0x3B)},
        {"F5", "\x1b[15~", scan(0x3F)},
        {"F6", "\x1b[17~", scan(0x40)},
        {"F10", "\x1b[21~", scan(0x44)},
        // The DOS console gives no F11 or F12; their scan codes 85h and 86h would read as a
        // Shift-JIS lead byte and take the next key with them.
        {"F11 says nothing", "\x1b[23~a", "a"},
        {"F12 says nothing", "\x1b[24~a", "a"},
        {"F3 with Shift", "\x1b[1;2R", scan(0x3D)},
        {"Shift-Tab", "\x1b[Z", scan(0x0F)},
        {"keypad Enter", "\x1bOM", "\r"},
        {"keypad digit", "\x1bOq", "1"},
        {"Esc alone", "\x1b", "\x1b"},
        {"an Alt-key says nothing", "\x1bxa", "a"},
        {"Alt and Enter", "\x1b\ra", "a"},
        {"Alt and a bracket, cut short", "\x1b[", ""},
        {"Alt and a character", "\x1b" + utf8(u8"ア") + "a", "a"},
        {"Esc twice", "\x1b\x1b", "\x1b\x1b"},
        {"unknown sequences say nothing", "\x1b[99~\x1b[?1;2c\x1b[I", ""},
        {"a sequence broken by Enter", "\x1b[12\r", "\r"},
        {"an endless sequence is noise", "\x1b[" + std::string(100, '1') + "~a", "a"},
    };
    for (const auto& c : cases) {
        // The trace names the row in a failure, and EXPECT lets the remaining rows run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_all(c.bytes).keys, c.keys);
    }
}

TEST(KeyDecoder, GivesTypedTextAsShiftJisOneByteAtATime) {
    // Expected values are raw Shift-JIS bytes, so 表 must come as 95 5C although 5Ch alone is a
    // backslash. Several Unicode characters may share one code: U+301C and U+FF5E both give 81 60.
    // A byte that breaks off a character is still decoded itself, so E3 82 followed by "b" gives
    // "b". Literals are split before "b" because it is a hex digit and would otherwise be read as
    // part of the \x escape.
    const KeyCase cases[] = {
        {"kana", utf8(u8"ア"), "ア"_sj},
        {"kanji with a 5Ch trail byte", utf8(u8"表ソ"), "\x95\x5c\x83\x5c"},
        {"half-width katakana", utf8(u8"ｱﾞ"), "\xb1\xde"},
        {"mixed", utf8(u8"a漢b"), "a漢b"_sj},
        {"wave dash, JIS style", utf8(u8"\u301c"), "\x81\x60"},
        {"wave dash, CP932 style", utf8(u8"\uff5e"), "\x81\x60"},
        {"double vertical line", utf8(u8"\u2016"), "\x81\x61"},
        {"minus sign", utf8(u8"\u2212"), "\x81\x7c"},
        {"cent sign", utf8(u8"\u00a2"), "\x81\x91"},
        {"pound sign", utf8(u8"\u00a3"), "\x81\x92"},
        {"not sign", utf8(u8"\u00ac"), "\x81\xca"},
        {"what CP932 cannot hold is dropped", utf8(u8"a\u00e9\U0001F600b"), "ab"},
        {"C1 control", utf8(u8"a\u0085b"), "ab"},
        {"stray continuation bytes",
         "a\x80\xbf"
         "b",
         "ab"},
        {"bytes that never start a character",
         "a\xc0\xc1\xf5\xff"
         "b",
         "ab"},
        {"overlong",
         "a\xe0\x80\xaf"
         "b",
         "ab"},
        {"surrogate",
         "a\xed\xa0\x80"
         "b",
         "ab"},
        {"past U+10FFFF",
         "a\xf4\x90\x80\x80"
         "b",
         "ab"},
        {"a character broken off by text",
         "\xe3\x82"
         "b",
         "b"},
        {"a character broken off by Esc", "\xe3\x82\x1b[A", scan(0x48)},
        {"a cut character at the end", "a\xe3\x82", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_all(c.bytes).keys, c.keys);
    }
}

// A terminal in a legacy Japanese charset: its text is taken in that charset.
TEST(KeyDecoder, TakesTypedTextInTheLocalesCharset) {
    // `charset` goes to the decoder's constructor, which the other tests call without an argument.
    struct Case {
        const char* charset;
        std::string bytes;
        std::string keys;
    };
    // In EUC-JP, A5 A2 is ア and comes out as 83 41, while the pair 8E B1 shrinks to the single
    // byte B1. A lead byte with no valid partner is dropped alone: in A5 "a" FF "b" the "a"
    // survives.
    const Case cases[] = {
        {"EUC-JP",
         "a\xa5\xa2\xc9\xbd"
         "b",
         "aア表b"_sj},                        // ア, 表
        {"EUC-JP", "\x8e\xb1", "\xb1"},       // half-width ｱ
        {"EUC-JP", "\xa5\xa2\xa5", "ア"_sj},  // cut at the end: dropped
        {"EUC-JP",
         "\xa5"
         "a\xff"
         "b",
         "ab"},                                         // broken bytes dropped
        {"SHIFT_JIS", "\x83\x41\xb1", "\x83\x41\xb1"},  // ア and ｱ
    };
    for (const auto& c : cases) {
        // These rows have no name, so the input bytes identify them.
        SCOPED_TRACE(c.bytes);
        InputDecoder decoder(c.charset);
        TerminalInput out;
        decoder.decode(c.bytes, false, out);
        // The timeout drops a character cut at the end, such as the last A5h of the third row.
        decoder.decode({}, true, out);
        EXPECT_EQ(out.keys, c.keys);
        // The same, a byte at a time.
        InputDecoder bytewise(c.charset);
        TerminalInput pieces;
        // Each two-byte character is now split between calls, so the decoder has to hold the lead
        // byte until its partner comes.
        for (char b : c.bytes) bytewise.decode(std::string(1, b), false, pieces);
        bytewise.decode({}, true, pieces);
        EXPECT_EQ(pieces.keys, c.keys);
    }
}

// Builds an X10 report: ESC [ M, then code, column and row as one byte each, with 32 added. x10(0,
// 10, 5) ends in 32, 42, 37, that is " *%". A byte holds at most 255, so this form ends at column
// 223.
std::string x10(int code, int column, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}

using Kind = MouseReport::Kind;

// `reports` is in order of arrival; an empty list means that the bytes are swallowed without a
// report.
struct MouseCase {
    const char* name;
    std::string bytes;
    std::vector<MouseReport> reports;
};

// Column comes before row here and in the braces of the tables, as in the reports themselves.
bool same(const MouseReport& a, const MouseReport& b) {
    return a.kind == b.kind && a.column == b.column && a.row == b.row && a.button == b.button;
}

TEST(KeyDecoder, DecodesMouseReportsOfBothEncodings) {
    // Terminals number the buttons 0 left, 1 middle, 2 right; the reports use bits, 1 left, 2
    // right, 4 middle, so that motion can carry all buttons held: left and right together are 1 +
    // 2 = 3. In the terminal's code, 32 marks motion (35 is 32 + 3, no button), 64 and 65 are the
    // wheel, and 16 is Ctrl, which is ignored. An X10 release has code 3 and names no button, so
    // one release is made for each button held, at the place of the release. Positions count from
    // 1, so 0;0 is refused.
    const MouseCase cases[] = {
        {"SGR left press and release",
         "\x1b[<0;10;5M\x1b[<0;10;5m",
         {{Kind::press, 10, 5, 1}, {Kind::release, 10, 5, 1}}},
        {"SGR right and middle",
         "\x1b[<2;1;1M\x1b[<1;2;2M",
         {{Kind::press, 1, 1, 2}, {Kind::press, 2, 2, 4}}},
        {"SGR drag holds the button",
         "\x1b[<0;3;3M\x1b[<32;4;3M",
         {{Kind::press, 3, 3, 1}, {Kind::motion, 4, 3, 1}}},
        {"SGR motion with no button", "\x1b[<35;12;6M", {{Kind::motion, 12, 6, 0}}},
        {"SGR both buttons held in motion",
         "\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<32;2;1M",
         {{Kind::press, 1, 1, 1}, {Kind::press, 1, 1, 2}, {Kind::motion, 2, 1, 3}}},
        {"SGR wheel",
         "\x1b[<64;3;4M\x1b[<65;3;4M",
         {{Kind::wheel_up, 3, 4, 0}, {Kind::wheel_down, 3, 4, 0}}},
        {"SGR with Ctrl held", "\x1b[<16;5;5M", {{Kind::press, 5, 5, 1}}},
        {"SGR past column 223", "\x1b[<0;300;100M", {{Kind::press, 300, 100, 1}}},
        {"SGR horizontal wheel and extra buttons are not ours", "\x1b[<66;1;1M\x1b[<128;1;1M", {}},
        {"SGR malformed", "\x1b[<0;5M\x1b[<0;0;0M", {}},
        {"X10 press and release",
         x10(0, 10, 5) + x10(3, 10, 5),
         {{Kind::press, 10, 5, 1}, {Kind::release, 10, 5, 1}}},
        {"X10 release lets go of every button held",
         x10(0, 1, 1) + x10(2, 1, 1) + x10(3, 2, 2),
         {{Kind::press, 1, 1, 1},
          {Kind::press, 1, 1, 2},
          {Kind::release, 2, 2, 1},
          {Kind::release, 2, 2, 2}}},
        {"X10 motion and wheel",
         x10(35, 7, 8) + x10(64, 7, 8),
         {{Kind::motion, 7, 8, 0}, {Kind::wheel_up, 7, 8, 0}}},
        {"X10 past its last column", std::string("\x1b[M ") + '\0' + "!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TerminalInput out = decode_all(c.bytes);
        // No byte of a report may leak out as a typed key, even from a malformed or refused one.
        EXPECT_EQ(out.keys, "");
        // ASSERT, because the loop below indexes out.mouse by the expected count.
        ASSERT_EQ(out.mouse.size(), c.reports.size());
        for (std::size_t k = 0; k < c.reports.size(); ++k)
            EXPECT_TRUE(same(out.mouse[k], c.reports[k])) << k;
    }
}

TEST(KeyDecoder, LetsGoOfHeldButtonsWhenReportsStopped) {
    InputDecoder decoder;
    TerminalInput out;
    decoder.decode("\x1b[<0;4;5M\x1b[<2;6;7M", false, out);
    // Clears the two presses from the output; which buttons are held is the decoder's own state
    // and stays.
    out = {};
    decoder.release_buttons(out);
    ASSERT_EQ(out.mouse.size(), 2u);
    // Both releases carry the last position reported, 6,7, though the left button went down at
    // 4,5.
    EXPECT_TRUE(same(out.mouse[0], {Kind::release, 6, 7, 1}));
    EXPECT_TRUE(same(out.mouse[1], {Kind::release, 6, 7, 2}));
    out = {};
    // The first call emptied the set of held buttons, so a second one has nothing to let go of.
    decoder.release_buttons(out);
    EXPECT_TRUE(out.mouse.empty());
}

// Ctrl-C is no key byte: it ends the run whatever came with it. Ctrl-@ gives 03h as a scan code,
// which must not read as Ctrl-C.
TEST(KeyDecoder, TellsCtrlCApartFromTheKeys) {
    EXPECT_TRUE(decode_all("a\x03"
                           "b")
                    .interrupt);
    // The 0 byte is built by count, since a literal starting with \0 would convert to an empty
    // string.
    const TerminalInput at = decode_all(std::string(1, '\0') + "x");
    EXPECT_FALSE(at.interrupt);
    EXPECT_EQ(at.keys, scan(0x03) + "x");
}

// Focus reports say where they came among the mouse reports.
TEST(KeyDecoder, TakesFocusReportsInTheirPlace) {
    const TerminalInput out = decode_all("\x1b[O\x1b[<0;3;4M\x1b[I\x1b[<0;3;4mI");
    EXPECT_EQ(out.keys, "I");
    ASSERT_EQ(out.focus.size(), 2u);
    EXPECT_FALSE(out.focus[0].in);
    // `mouse_before` counts the mouse reports already decoded: 0 for the focus-out, then 1 for the
    // focus-in, which comes after the press and before the release.
    EXPECT_EQ(out.focus[0].mouse_before, 0u);
    EXPECT_TRUE(out.focus[1].in);
    EXPECT_EQ(out.focus[1].mouse_before, 1u);
    EXPECT_EQ(out.mouse.size(), 2u);
}

// The click that focuses the window is held back with its release; motion and later clicks
// pass.
TEST(FocusGate, HoldsBackTheClickThatFocusesTheWindow) {
    using Kind = MouseReport::Kind;
    // Times are passed in as plain milliseconds, so the test needs no real waiting.
    const MouseReport press{Kind::press, 3, 4, 1}, release{Kind::release, 3, 4, 1};
    const MouseReport motion{Kind::motion, 5, 4, 0}, right{Kind::press, 3, 4, 2};
    FocusGate gate;
    EXPECT_TRUE(gate.passes(press, 1000));  // no focus report yet: the window has the focus
    EXPECT_TRUE(gate.passes(release, 1000));
    gate.focus(false, 2000);
    EXPECT_FALSE(gate.passes(press, 2100));  // unfocused
    EXPECT_TRUE(gate.passes(motion, 2100));
    gate.focus(true, 2200);
    // The window has the focus again, but this release belongs to the press refused at 2100;
    // passing it would give a release without its press.
    EXPECT_FALSE(gate.passes(release, 2200));  // the release of the press held back
    // The last millisecond of the wait still refuses a press, while motion passes throughout.
    EXPECT_FALSE(gate.passes(right, 2200 + kFocusClickMs - 1));
    EXPECT_TRUE(gate.passes(motion, 2200 + kFocusClickMs - 1));
    // The wait is over, yet the right button's release is refused because its press was. The left
    // press at the same moment passes: the wait ends at exactly kFocusClickMs.
    EXPECT_FALSE(gate.passes({Kind::release, 3, 4, 2}, 2200 + kFocusClickMs));
    EXPECT_TRUE(gate.passes(press, 2200 + kFocusClickMs));
    EXPECT_TRUE(gate.passes(release, 2200 + kFocusClickMs));
    // A focus-in without a focus-out before it starts the wait too.
    gate.focus(true, 5000);
    EXPECT_FALSE(gate.passes(press, 5010));
}

TEST(KeyDecoder, TakesCursorReportsApartFromKeys) {
    // A cursor report ends in R, as F3 with a modifier does: ESC [ 1 ; 2 R in the key table is
    // Shift-F3, and ESC [ 2 ; 3 R here is a report. It gives the row first, unlike mouse reports.
    const TerminalInput out = decode_all("a\x1b[2;3Rb");
    EXPECT_EQ(out.keys, "ab");
    ASSERT_EQ(out.cursor.size(), 1u);
    EXPECT_EQ(out.cursor[0].row, 2);
    EXPECT_EQ(out.cursor[0].column, 3);
}

TEST(KeyDecoder, KeepsAnUnfinishedSequenceUntilItEndsOrTimesOut) {
    InputDecoder decoder;
    TerminalInput out;
    // Esc could be the key or the start of a sequence, so with no timeout it is held and no key is
    // given yet.
    decoder.decode("\x1b", false, out);
    EXPECT_TRUE(decoder.has_partial());
    EXPECT_EQ(out.keys, "");
    decoder.decode("[", false, out);
    decoder.decode("B", false, out);
    EXPECT_EQ(out.keys, scan(0x50));
    EXPECT_FALSE(decoder.has_partial());

    // Timed out: a lone Esc is the key; half a mouse report is dropped, and the next is whole.
    out = {};
    decoder.decode("\x1b", false, out);
    decoder.decode({}, true, out);
    decoder.decode("\x1b[<0;1", false, out);
    // Without this timeout the next report's bytes would be added to the unfinished "\x1b[<0;1".
    decoder.decode({}, true, out);
    decoder.decode("\x1b[<0;1;2M", false, out);
    EXPECT_EQ(out.keys, "\x1b");
    ASSERT_EQ(out.mouse.size(), 1u);
    EXPECT_TRUE(same(out.mouse[0], {Kind::press, 1, 2, 1}));
}

// Everything the decoder knows, in one stream, cut at every byte: the result never depends on
// where the reads fell.
TEST(KeyDecoder, InputCutAnywhereDecodesTheSame) {
    // Mixes keys, text, a cursor report and both mouse encodings. x10(32, 11, 5) is a drag between
    // the SGR press and release, so three mouse reports are due.
    const std::string stream = "a\r\x1b[A\x1bOP\x1b[15~" + utf8(u8"表ｱ\u301c") + "\x1b[<0;10;5M" +
                               x10(32, 11, 5) + "\x1b[<0;10;5m\x7f\x1b[2;3R\x1b[1;5Dz";
    const TerminalInput whole = decode_all(stream);
    // Fixes the count for the uncut stream, so that the comparisons below are not between two
    // empty results.
    ASSERT_EQ(whole.mouse.size(), 3u);
    // Starting at 1 and stopping before the size keeps both pieces non-empty.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        InputDecoder decoder;
        TerminalInput pieces;
        decoder.decode(stream.substr(0, cut), false, pieces);
        decoder.decode(stream.substr(cut), false, pieces);
        // No timeout is sent here: the stream ends in a plain "z", so nothing may be left waiting.
        EXPECT_FALSE(decoder.has_partial());
        EXPECT_EQ(pieces.keys, whole.keys);
        EXPECT_EQ(pieces.mouse.size(), whole.mouse.size());
        EXPECT_EQ(pieces.cursor.size(), whole.cursor.size());
    }
    InputDecoder decoder;
    TerminalInput bytewise;
    // The hardest split: each escape sequence and each multi-byte character is spread over as many
    // calls as it has bytes.
    for (char c : stream) decoder.decode(std::string(1, c), false, bytewise);
    EXPECT_EQ(bytewise.keys, whole.keys);
    EXPECT_EQ(bytewise.mouse.size(), whole.mouse.size());
}

}  // namespace
