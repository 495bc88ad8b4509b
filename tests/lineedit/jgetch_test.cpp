// Reading one key as a single code: control codes, single bytes and Shift-JIS pairs.
#include "lineedit/jgetch.h"

#include <gtest/gtest.h>

#include <string>

#include "lineedit/field_editor.h"
#include "machine/input_queue.h"
#include "support/test_support.h"

namespace {

struct KeyCase {
    std::string bytes;
    unsigned short code;
    std::size_t left_over;  // bytes still waiting after the call
};

TEST(Jgetch, JoinsLeadBytesAndDelWithTheNextByteWhateverItIs) {
    const KeyCase cases[] = {
        {" ", 0x0020, 0},
        {"\xB1", 0x00B1, 0},  // half-width katakana: no second byte
        {"\x80", 0x0080, 0},
        {"\xA0", 0x00A0, 0},
        {"\xFD", 0x00FD, 0},
        {"\x82\xA0", 0x82A0, 0},
        {"\x9F\x40", 0x9F40, 0},
        {"\xE0\x40", 0xE040, 0},
        {"\xFC\xFC", 0xFCFC, 0},
        {"\x95\\", 0x955C, 0},  // a trail byte that is a backslash
        {"\x7F"
         "A",
         0x7F41, 0},
        {"\x81\r", 0x810D, 0},               // not a valid trail byte, taken all the same
        {std::string("\0H", 2), 0x0000, 1},  // the scan code is left for the next call
        {"\r", 0x000D, 0},
        {"\b", 0x0008, 0},
    };
    for (const auto& c : cases) {
        HeadlessConsole console;
        console.keys(c.bytes);
        EXPECT_EQ(jgetch(), c.code) << std::hex << c.code;
        std::size_t waiting = 0;
        for (; !input_queue_empty(); ++waiting) input_take_key();
        EXPECT_EQ(waiting, c.left_over) << std::hex << c.code;
    }
}

TEST(Jgetch, WaitsForTheSecondByteOfAPair) {
    HeadlessConsole console;
    console.key(0x7F).pause(500).key('A');
    EXPECT_EQ(jgetch(), 0x7F41);
    EXPECT_GE(console.clock(), 500u);
}

}  // namespace
