// The selection loop on any menu under any keys and mouse gestures, editing gestures included
// (they rewrite the scratch data file): nothing reads or writes outside the model's tables, and
// a choice names an entry of the menu as it then stands, and a run ended without one (Esc) ends
// with the interrupt's status. (Refusing a parent under option k is
// the main loop's part, not checked here.)
//
// Input (FuzzedDataProvider): the data file, option l, option k, the start parent, then steps:
// key bytes as getch gives them, a press, a release, a pointer move or a pause.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "edit/edit_commands.h"
#include "input/mymouse.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "screen/do_loop.h"
#include "support/fuzz_support.h"
#include "support/gesture_script.h"
#include "testing/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string file = input.ConsumeRandomLengthString(4096);
    const bool option_l = input.ConsumeBool();
    const bool option_k = input.ConsumeBool();
    const int start_parent = input.ConsumeIntegralInRange(-2, 32);

    if (!load_scratch_menu(file, option_l, option_k)) return 0;
    menu.options.c_pos = start_parent;
    std::strcpy(menu.options.editor_command, "editor");

    install_edit_commands();
    HeadlessConsole console;
    console.with_mouse();
    init_Mouse();
    script_gestures(input, console);
    // Enter ends most runs at once (a dialog, then the choice) instead of after a minute of
    // virtual time with nothing to read.
    console.keys("\r\r\r\r");

    int chosen = 0;
    try {
        chosen = do_loop(menu);
    } catch (const ScriptRanDry&) {
        return 0;
    } catch (const ProgramExit& exit) {
        FUZZ_CHECK(exit.status == 130, std::to_string(exit.status));
        return 0;
    }
    const int lev = menu.cursor.lev;
    FUZZ_CHECK(lev >= 0 && lev <= menu.content.entry_count[0], std::to_string(lev));
    FUZZ_CHECK(chosen >= 1 && chosen <= menu.content.entry_count[lev],
               std::to_string(lev) + "/" + std::to_string(chosen));
    return 0;
}
