#include "console/conio.h"

#include <gtest/gtest.h>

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
