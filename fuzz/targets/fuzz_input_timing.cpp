// One script of keys and mouse reports on any menu, delivered once with every step alone and
// once with a random gap between the steps (or all that is due in one read): the output, the
// status, the data file and the screen are the same. The field editor is left out: it tells a
// double click by the time between the clicks.
//
// Input (FuzzedDataProvider): the data file, the gap (0 to 100 ms), whether a read takes all
// that is due, then steps: key bytes as getch gives them, a press, a release, a pointer move,
// a wheel notch.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit_commands.h"
#include "screen/do_loop.h"
#include "support/fuzz_support.h"
#include "support/timed_run.h"

namespace {

struct Step {
    enum class Kind { keys, press, release, move, wheel_up, wheel_down } kind;
    std::string bytes;
    int value = 0;
    int column = 1;
    int row = 1;
};

std::vector<Step> read_steps(FuzzedDataProvider& input) {
    std::vector<Step> steps;
    while (input.remaining_bytes() > 0 && steps.size() < 64) {
        Step step{static_cast<Step::Kind>(input.ConsumeIntegralInRange(0, 5)), {}, 0, 1, 1};
        switch (step.kind) {
            case Step::Kind::keys:
                step.bytes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 4));
                break;
            case Step::Kind::press:
            case Step::Kind::release:
                step.value = 1 << input.ConsumeIntegralInRange(0, 2);
                break;
            default:
                step.column = input.ConsumeIntegralInRange(1, 80);
                step.row = input.ConsumeIntegralInRange(1, 25);
                break;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

void play(const std::vector<Step>& steps, HeadlessConsole& console) {
    // The field editor's double click is a matter of time, not of order.
    edit_commands().item_editor = nullptr;
    int held = 0;
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Kind::keys:
                console.keys(step.bytes);
                break;
            case Step::Kind::press:
                held |= step.value;
                console.press(step.value);
                break;
            case Step::Kind::release:
                held &= ~step.value;
                console.release(step.value);
                break;
            case Step::Kind::move:
                console.move_to(step.column, step.row);
                break;
            case Step::Kind::wheel_up:
            case Step::Kind::wheel_down:
                console.mouse({step.kind == Step::Kind::wheel_up ? MouseReport::Kind::wheel_up
                                                                 : MouseReport::Kind::wheel_down,
                               step.column, step.row, 0});
                break;
        }
    }
    for (int button : {1, 2, 4})
        if (held & button) console.release(button);
    // Enter and Esc end most runs at once instead of after a minute of virtual time.
    console.keys("\r\r\r\x1b\x1b");
}

std::string describe(const std::vector<Step>& steps) {
    static const char* const kNames[] = {"keys", "press",    "release",
                                         "move", "wheel up", "wheel down"};
    std::string text;
    for (const Step& step : steps) {
        text += kNames[static_cast<int>(step.kind)];
        if (step.kind == Step::Kind::keys) text += " " + escaped(step.bytes);
        if (step.kind == Step::Kind::press || step.kind == Step::Kind::release)
            text += " " + std::to_string(step.value);
        if (step.kind >= Step::Kind::move)
            text += " " + std::to_string(step.column) + "," + std::to_string(step.row);
        text += "; ";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string file = input.ConsumeRandomLengthString(1024);
    const Timing timing{"fuzzed", input.ConsumeIntegralInRange<unsigned>(0, 100),
                        input.ConsumeBool()};
    const std::vector<Step> steps = read_steps(input);
    const InputScript script = [&steps](HeadlessConsole& console) { play(steps, console); };
    const std::string& path = scratch_path("timing.dat");
    const std::string& out = scratch_path("timing.out");
    const RunResult slow = run_with_timing(path, file, script, kSlowDelivery, out);
    const RunResult fast = run_with_timing(path, file, script, timing, out);
    FUZZ_CHECK(fast == slow, "gap " + std::to_string(timing.gap) +
                                 (timing.whole_reads ? " in whole reads" : "") +
                                 "\nsteps: " + describe(steps) + "\nslow: " + describe(slow) +
                                 "\nfast: " + describe(fast));
    return 0;
}
