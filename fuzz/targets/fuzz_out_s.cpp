// The output line builder on arbitrary data files, entries and choices: the line never
// outgrows its buffer, keeps its prefix, and every dialog ends.
//
// Input (FuzzedDataProvider): the data file, option w, option l, the entry (list and number,
// folded onto the entries the file has), then the keys for the choice dialogs, each byte one of
// Enter, Down or Up of either keyboard, or a key the dialog ignores.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/headless.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "output/out_s.h"
#include "support/fuzz_support.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string file = input.ConsumeRandomLengthString(16384);
    const bool option_w = input.ConsumeBool();
    const bool option_l = input.ConsumeBool();
    const unsigned list_pick = input.ConsumeIntegral<std::uint8_t>();
    const unsigned entry_pick = input.ConsumeIntegral<std::uint8_t>();
    std::string keys = dialog_keys(input.ConsumeRemainingBytesAsString());

    if (load_scratch_menu(file, option_l, false) < 1 || menu.l_max[0] == 0) return 0;
    menu.w_f = option_w ? 1 : 0;

    // Only entries the selection loop can return: a parent, or a child of a parent with some.
    int a = static_cast<int>(list_pick % (menu.l_max[0] + 1));
    if (a != 0 && menu.l_max[a] == 0) a = 0;
    int b = 1 + static_cast<int>(entry_pick % menu.l_max[a]);
    menu.lev = a;
    menu.i = b;

    HeadlessConsole console;
    // Enough Enters behind the fuzzer's keys to end every dialog the line can ask for.
    console.keys(keys + std::string(4096, '\r'));
    // The buffer exactly as large as the builder says, so that AddressSanitizer sees a byte
    // past it.
    std::unique_ptr<char[]> ret_s(new char[kOutLineSize]);
    const std::string prefix = std::to_string(a) + "/" + std::to_string(b) + " ";
    std::strcpy(ret_s.get(), prefix.c_str());
    try {
        FUZZ_CHECK(out_s(menu.data_file, a, b, ret_s.get()) == 0, "out_s");
    } catch (const ScriptRanDry&) {
        // More dialogs than keys: only a line with thousands of markers gets here.
        return 0;
    }
    FUZZ_CHECK(terminated_within(ret_s.get(), kOutLineSize), "output line unterminated");
    // Neither the brackets nor a marker can reach into the prefix.
    FUZZ_CHECK(std::strncmp(ret_s.get(), prefix.c_str(), prefix.size()) == 0,
               escaped(std::string(ret_s.get(), prefix.size())));
    return 0;
}
