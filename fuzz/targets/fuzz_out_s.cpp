// The output line builder on arbitrary data files, entries and choices: the line keeps its
// prefix, every dialog ends, a valid UTF-8 file gives a valid UTF-8 line, and a Shift-JIS file
// gives the line that the same text in UTF-8 gives, in UTF-8.
//
// Input (FuzzedDataProvider): the data file, option w, option l, whether the file is also tried
// transcoded to UTF-8 (when its text allows), the entry (list and number, folded onto the
// entries the file has), then the keys for the choice dialogs, each byte one of Enter, Down or
// Up of either keyboard, or a key the dialog ignores.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "charset/text_encoding.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "output/out_s.h"
#include "support/fuzz_support.h"
#include "testing/headless.h"

namespace {

std::string dialog_keys(const std::string& choices) {
    std::string keys;
    for (unsigned char c : choices) {
        switch (c % 6) {
            case 0:
                keys += '\r';
                break;
            case 1:
                keys += std::string("\0\x50", 2);
                break;  // IBM down
            case 2:
                keys += std::string("\0\x48", 2);
                break;  // IBM up
            case 3:
                keys += '\x0a';
                break;  // PC-98 down
            case 4:
                keys += '\x0b';
                break;  // PC-98 up
            default:
                keys += static_cast<char>(c);
                break;
        }
    }
    return keys;
}

// The output line of entry b of list a for the file in `bytes`; false when the dialogs wanted
// more keys than the script has (only a line with thousands of markers gets there).
bool output_line(std::string_view bytes, bool option_l, bool option_w, int a, int b,
                 const std::string& keys, std::string& line) {
    load_scratch_menu(bytes, option_l, false);
    menu.options.parent_line_first = option_w ? 1 : 0;
    menu.cursor.lev = a;
    menu.cursor.i = b;
    HeadlessConsole console;
    // Enough Enters behind the fuzzer's keys to end every dialog the line can ask for.
    console.keys(keys + std::string(4096, '\r'));
    const std::string prefix = std::to_string(a) + "/" + std::to_string(b) + " ";
    line = prefix;
    try {
        FUZZ_CHECK(out_s(menu, menu.content.data_file, a, b, line) == Output::written, "out_s");
    } catch (const ScriptRanDry&) {
        return false;
    }
    // Neither the brackets nor a marker can reach into the prefix.
    FUZZ_CHECK(line.starts_with(prefix), escaped(line.substr(0, prefix.size())));
    // Markers and choices are whole characters of the file: a valid UTF-8 file (a mostly UTF-8
    // one keeps its stray bytes, in the line too) gives a valid UTF-8 line.
    bool non_ascii = false;
    if (menu.content.encoding == TextEncoding::utf8 && !bytes.starts_with(kUtf8Bom) &&
        is_valid_utf8(std::string(bytes), non_ascii))
        FUZZ_CHECK(is_valid_utf8(line, non_ascii), escaped(line));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string file = input.ConsumeRandomLengthString(16384);
    const bool option_w = input.ConsumeBool();
    const bool option_l = input.ConsumeBool();
    const bool transcoded = input.ConsumeBool();
    const unsigned list_pick = input.ConsumeIntegral<std::uint8_t>();
    const unsigned entry_pick = input.ConsumeIntegral<std::uint8_t>();
    std::string keys = dialog_keys(input.ConsumeRemainingBytesAsString());

    if (!load_scratch_menu(file, option_l, false) || menu.content.entry_count[0] == 0) return 0;
    const TextEncoding encoding = menu.content.encoding;
    // Only entries the selection loop can return: a parent, or a child of a parent with some.
    int a = static_cast<int>(list_pick % (menu.content.entry_count[0] + 1));
    if (a != 0 && menu.content.entry_count[a] == 0) a = 0;
    int b = 1 + static_cast<int>(entry_pick % menu.content.entry_count[a]);

    std::string line;
    if (!output_line(file, option_l, option_w, a, b, keys, line)) return 0;
    std::string utf8;
    if (!transcoded || encoding != TextEncoding::shift_jis || !same_text_in_utf8(file, utf8))
        return 0;
    std::string utf8_line;
    if (!output_line(utf8, option_l, option_w, a, b, keys, utf8_line)) return 0;
    std::string expected;
    FUZZ_CHECK(shift_jis_to_utf8(line, expected), escaped(line));
    FUZZ_CHECK(utf8_line == expected, escaped(utf8_line) + " / " + escaped(expected));
    return 0;
}
