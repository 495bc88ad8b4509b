// The selection loop on any menu under any keys and mouse gestures, editing gestures included
// (they rewrite the scratch data file): nothing reads or writes outside the model's tables, and
// a choice names an entry of the menu as it then stands. (Refusing a parent under option k is
// the main loop's part, not checked here.)
//
// Input (FuzzedDataProvider): the data file, option l, option k, the start parent, then steps:
// key bytes as getch gives them, a press, a release, a pointer move or a pause.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/headless.h"
#include "input/mymouse.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "screen/do_loop.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_standard_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string file = input.ConsumeRandomLengthString(4096);
    const bool option_l = input.ConsumeBool();
    const bool option_k = input.ConsumeBool();
    const int start_parent = input.ConsumeIntegralInRange(-2, 32);

    const std::string& path = scratch_path("menu.dat");
    write_scratch(path, file);
    menu = Menu{};
    if (option_l) menu.max_item = menu.low_max = 30;
    menu.oya_f = option_k ? 1 : 0;
    menu.m_c_x = menu.m_c_y = 20;
    menu.c_pos = start_parent;
    std::strcpy(menu.data_file, path.c_str());
    std::strcpy(menu.editer, "editor");
    if (read_data(menu.data_file) < 1) return 0;

    HeadlessConsole console;
    console.with_mouse();
    init_Mouse();
    int held = 0;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
            case 1:
            case 2: {
                std::string keys = input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 4));
                // A key typed while a button is held hides the release from the driver: a
                // finding kept in tests/quality/fuzz_findings_test.cpp, left out here.
                if (held == 0) console.keys(keys);
                break;
            }
            case 3: {
                const int button = 1 << input.ConsumeIntegralInRange(0, 2);
                held |= button;
                console.press(button);
                break;
            }
            case 4: {
                const int button = 1 << input.ConsumeIntegralInRange(0, 2);
                held &= ~button;
                console.release(button);
                break;
            }
            case 5:
                console.move_to(input.ConsumeIntegralInRange(1, 80),
                                input.ConsumeIntegralInRange(1, 25));
                break;
            default:
                console.pause(input.ConsumeIntegralInRange(0, 300));
                break;
        }
    }
    for (int button : {1, 2, 4})
        if (held & button) console.release(button);
    // Enter ends most runs at once (a dialog, then the choice) instead of after a minute of
    // virtual time with nothing to read.
    console.keys("\r\r\r\r");

    int chosen = 0;
    try {
        chosen = do_loop();
    } catch (const ScriptRanDry&) {
        return 0;
    }
    const int lev = menu.lev;
    FUZZ_CHECK(lev >= 0 && lev <= menu.l_max[0], std::to_string(lev));
    FUZZ_CHECK(chosen >= 1 && chosen <= menu.l_max[lev],
               std::to_string(lev) + "/" + std::to_string(chosen));
    return 0;
}
