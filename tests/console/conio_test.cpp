#include "console/conio.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/test_support.h"

TEST(Cprintf, NewlineKeepsColumnAndReturnGoesToColumnOne) {
    HeadlessConsole console;
    gotoxy(5, 2);
    cprintf("ab\ncd\rx");
    EXPECT_EQ(console.row_text(2), "    ab");
    EXPECT_EQ(console.row_text(3), "x     cd");
}

TEST(Cprintf, OutputPastTheLastRowScrollsAndRowsBelowTheScreenAreClipped) {
    HeadlessConsole console;
    gotoxy(1, 25);
    cprintf("last\nnew");
    EXPECT_EQ(console.row_text(24), "last");
    EXPECT_EQ(console.row_text(25), "    new");
    gotoxy(1, 30);
    cprintf("clipped\n");
    EXPECT_EQ(console.row_text(25), "    new");
}

TEST(Nthctype, TellsSingleLeadAndTrailBytes) {
    const char* s =
        "a\x95\x5C"
        "b";
    EXPECT_EQ(nthctype(s, 0), 0);
    EXPECT_EQ(nthctype(s, 1), 1);
    EXPECT_EQ(nthctype(s, 2), 2);
    EXPECT_EQ(nthctype(s, 3), 0);
    EXPECT_EQ(nthctype(s, 4), -1);
}

// The console line: byte 0 the most it takes, byte 1 the length, the text behind.
TEST(Cgets, TakesCharactersUpToTheMaximumAndEndsAtEnter) {
    struct Case {
        const char* keys;
        int maximum;
        const char* text;
    };
    const Case cases[] = {
        {"ab\r", 200, "ab"},
        {"abc\bd\r", 200, "abd"},             // Backspace takes one back
        {"abcdef\r", 3, "abc"},               // nothing past the maximum
        {"x\x01\x7Fy\r", 200, "xy"},          // control codes are no characters
        {"\x88\x9F\x88\r", 200, "\x88\x9F"},  // a lone lead byte is dropped
        {"ab\x1B", 200, ""},                  // Esc empties the line
        {"\r", 0, ""},                        // 0: Enter alone
        {"\x88\x9F\r", 1, ""},                // a double-byte character fits whole or not
    };
    for (const Case& c : cases) {
        HeadlessConsole console;
        console.keys(c.keys);
        char buf[260] = {static_cast<char>(c.maximum)};
        const char* text = cgets(buf);
        EXPECT_EQ(text, buf + 2) << c.keys;
        EXPECT_STREQ(text, c.text) << c.keys;
        EXPECT_EQ(static_cast<unsigned char>(buf[1]), std::strlen(c.text)) << c.keys;
    }
}

TEST(Headless, AScriptThatRunsDryEndsTheWait) {
    HeadlessConsole console;
    console.key('x');
    EXPECT_EQ(getch(), 'x');
    EXPECT_THROW(getch(), ScriptRanDry);
}

// An idle poll sleeps until input comes: one wait, however long the pause.
TEST(IdleWait, LastsUntilInputComes) {
    HeadlessConsole console;
    console.pause(10000).key('a');
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(console.presents(), 1);
    EXPECT_EQ(console.clock(), 10000u + console.gap);
    EXPECT_EQ(getch(), 'a');
}

// The bar is a background under a text colour that stands out on it; black, the screen's own
// background, would hide it and is the light grey of a monochrome bar instead.
TEST(BarAttribute, IsTheColourAsABackgroundThatNoColourHides) {
    struct Case {
        int colour, background, text;
    };
    const Case cases[] = {
        {7, 7, 0},  {3, 3, 0},   {6, 6, 0},    {2, 2, 0},  // light backgrounds: black text
        {1, 1, 15}, {4, 4, 15},  {5, 5, 15},               // dark ones: white text
        {0, 7, 0},  {8, 7, 0},                             // black would vanish
        {14, 6, 0}, {12, 4, 15}, {0x87, 7, 0},             // bright and blinking: the dark half
    };
    for (const Case& c : cases) {
        const int attribute = bar_attribute(c.colour);
        EXPECT_EQ(attribute >> 4, c.background) << c.colour;
        EXPECT_EQ(attribute & 0x0F, c.text) << c.colour;
    }
}
