// The decoder from terminal bytes to DOS key codes: whatever the terminal sends (UTF-8, broken
// UTF-8, escape sequences cut anywhere), the keys come out as whole DOS codes (a 0 byte with a
// scan code, a Shift-JIS pair, or one byte), where the reads break the bytes makes no
// difference, and a time-out leaves nothing pending.
//
// Input (FuzzedDataProvider): chunks of up to 24 bytes, each read on its own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/fuzz_support.h"
#include "terminal/key_decoder.h"

namespace {

// The scan codes the decoder gives after a 0 byte: Ctrl-@, Shift-Tab, F1-F10, the cursor
// block, F11 and F12.
bool is_scan_code(unsigned char scan) {
    return scan == 0x03 || scan == 0x0F || (scan >= 0x3B && scan <= 0x44) ||
           (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4C && scan != 0x4E) ||
           scan == 0x85 || scan == 0x86;
}

bool is_lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool is_trail(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

std::string place(const std::string& keys, std::size_t k) {
    return "at " + std::to_string(k) + " of '" + escaped(keys) + "'";
}

// A lead byte left alone would take the next key as its second byte.
void check_keys(const std::string& keys) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto b = static_cast<unsigned char>(keys[k]);
        FUZZ_CHECK(b != 0x7F, place(keys, k));  // the erase key is Backspace
        if (b == 0) {
            FUZZ_CHECK(k + 1 < keys.size() && is_scan_code(static_cast<unsigned char>(keys[k + 1])),
                       place(keys, k));
            ++k;
        } else if (is_lead(b)) {
            FUZZ_CHECK(k + 1 < keys.size() && is_trail(static_cast<unsigned char>(keys[k + 1])),
                       place(keys, k));
            ++k;
        }
    }
}

bool same(const TerminalInput& a, const TerminalInput& b) {
    if (a.keys != b.keys || a.mouse.size() != b.mouse.size() || a.cursor.size() != b.cursor.size())
        return false;
    for (std::size_t k = 0; k < a.mouse.size(); ++k) {
        const MouseReport& x = a.mouse[k];
        const MouseReport& y = b.mouse[k];
        if (x.kind != y.kind || x.column != y.column || x.row != y.row || x.button != y.button)
            return false;
    }
    for (std::size_t k = 0; k < a.cursor.size(); ++k)
        if (a.cursor[k].row != b.cursor[k].row || a.cursor[k].column != b.cursor[k].column)
            return false;
    return true;
}

// A control sequence longer than the decoder waits for is dropped as noise once that much of
// it has come, which depends on how the reads cut it: no comparison then.
bool has_overlong_sequence(const std::string& bytes) {
    constexpr std::size_t kLongest = 60;
    std::size_t run = 0;
    for (unsigned char c : bytes) {
        run = (c >= 0x20 && c <= 0x3F) ? run + 1 : 0;
        if (run >= kLongest) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> chunks;
    std::string whole;
    while (input.remaining_bytes() > 0) {
        chunks.push_back(input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 24)));
        whole += chunks.back();
    }

    InputDecoder piecewise;
    TerminalInput by_pieces;
    for (const std::string& chunk : chunks) piecewise.decode(chunk, false, by_pieces);
    piecewise.decode("", true, by_pieces);
    FUZZ_CHECK(!piecewise.has_partial(), escaped(whole));
    check_keys(by_pieces.keys);
    for (const MouseReport& report : by_pieces.mouse)
        FUZZ_CHECK(report.column >= 1 && report.row >= 1, escaped(whole));

    InputDecoder at_once;
    TerminalInput in_one_read;
    at_once.decode(whole, true, in_one_read);
    FUZZ_CHECK(!at_once.has_partial(), escaped(whole));
    if (!has_overlong_sequence(whole))
        FUZZ_CHECK(same(by_pieces, in_one_read), escaped(whole) + "\nin pieces: '" +
                                                     escaped(by_pieces.keys) + "'\nat once:   '" +
                                                     escaped(in_one_read.keys) + "'");
    return 0;
}
