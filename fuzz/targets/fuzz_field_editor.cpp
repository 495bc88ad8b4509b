// The field line editor under any keys and mouse gestures: whatever is typed, moved, added,
// copied or cleared, the fields stay in their buffers, and the joined line fits the caller's
// buffer and ends in a line end; a line the editor refuses is left as it was, one abandoned
// with Esc is left empty.
//
// Input (FuzzedDataProvider): the line, the caller's buffer size, then steps: key bytes as
// getch gives them, a press, a release, a pointer move or a pause.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "lineedit/field_editor.h"
#include "menu/model.h"
#include "support/fuzz_support.h"
#include "support/gesture_script.h"
#include "testing/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string line = input.ConsumeRandomLengthString(1023);
    line = line.c_str();
    const std::size_t buffer_size =
        input.ConsumeBool() ? 512 : input.ConsumeIntegralInRange<std::size_t>(1, 1300);
    if (line.size() >= buffer_size) return 0;

    menu = Menu{};
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    std::strcpy(menu.content.data_file, scratch_path("menu.dat").c_str());
    HeadlessConsole console;
    console.with_mouse();
    script_gestures(input, console);
    console.keys("\r\r");

    std::unique_ptr<char[]> buffer(new char[buffer_size]);
    std::memcpy(buffer.get(), line.c_str(), line.size() + 1);
    char* result = nullptr;
    try {
        result = field_editor(menu.options, menu.content.data_file, buffer.get(), buffer_size);
    } catch (const ScriptRanDry&) {
        return 0;  // the gestures left it waiting: a held button, or a key half typed
    }
    if (result == nullptr) {
        FUZZ_CHECK(line == buffer.get(), "a refused line was changed");
        return 0;
    }
    FUZZ_CHECK(result == buffer.get(), "result");
    if (result[0] == '\0') return 0;  // abandoned
    FUZZ_CHECK(terminated_within(result, buffer_size), "joined line past the buffer");
    const std::size_t length = std::strlen(result);
    FUZZ_CHECK(length >= 1 && result[length - 1] == '\n', escaped(result));
    FUZZ_CHECK(std::strchr(result, '\n') == result + length - 1, escaped(result));
    return 0;
}
