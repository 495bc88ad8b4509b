// One script of keys and mouse reports on any menu, delivered once with every step alone and
// once with a random gap between the steps (or all that is due in one read): the output, the
// status, the data file and the screen are the same. The field editor is left out: it tells a
// double click by the time between the clicks.
//
// The fast delivery keeps apart what an INT 33h driver reports differently when one read takes
// it together: it sums the motion between two reads, putting the pointer somewhere overrides
// the motion not yet read, and the buttons are those that stand at the read. So a move comes
// alone unless a wheel notch is right before it (the motion behind a notch waits until the
// pointer is put home), a key does not come right behind a move (the loop may take the key
// before it reads the pointer, and put the pointer home), and a change of one button does not
// come right behind a change of another. Everything else comes as fast as the gap says.
//
// Input (FuzzedDataProvider): the data file, the gap (0 to 100 ms), whether a read takes all
// that is due, then steps: key bytes as getch gives them (whole keys), a press, a release, a
// pointer move, a wheel notch.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "charset/charset.h"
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

// A terminal's keys come whole: an IBM key's 0 with its scan code, a lead byte with its trail.
// A step holds no piece of one, or a mouse report could come between its bytes.
std::string whole_keys(std::string bytes) {
    for (std::size_t k = 0; k < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        const bool pair_follows = k + 1 < bytes.size();
        if (b == 0 && !pair_follows) {
            bytes.erase(k, 1);
        } else if (is_shift_jis_lead(b) &&
                   !(pair_follows &&
                     is_shift_jis_trail(static_cast<unsigned char>(bytes[k + 1])))) {
            bytes.erase(k, 1);
        } else {
            k += b == 0 || is_shift_jis_lead(b) ? 2 : 1;
        }
    }
    return bytes;
}

std::vector<Step> read_steps(FuzzedDataProvider& input) {
    std::vector<Step> steps;
    while (input.remaining_bytes() > 0 && steps.size() < 64) {
        Step step{static_cast<Step::Kind>(input.ConsumeIntegralInRange(0, 5)), {}, 0, 1, 1};
        switch (step.kind) {
            case Step::Kind::keys:
                step.bytes =
                    whole_keys(input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 4)));
                if (step.bytes.empty()) continue;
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

bool is_button_change(const Step& step) {
    return step.kind == Step::Kind::press || step.kind == Step::Kind::release;
}

// The buttons left down are let go, then Enter and Esc end most runs at once instead of after
// a minute of virtual time.
void add_ending(std::vector<Step>& steps) {
    int held = 0;
    for (const Step& step : steps) {
        if (step.kind == Step::Kind::press) held |= step.value;
        if (step.kind == Step::Kind::release) held &= ~step.value;
    }
    for (int button : {1, 2, 4})
        if (held & button) steps.push_back(Step{Step::Kind::release, {}, button, 1, 1});
    steps.push_back(Step{Step::Kind::keys, "\r\r\r\x1b\x1b", 0, 1, 1});
}

// Whether step k may end otherwise when one read takes it with the steps before it (see the
// top). Keys between two button changes do not keep them apart: a loop that waits for a
// release reads the mouse past them.
bool comes_alone(const std::vector<Step>& steps, std::size_t k) {
    if (k == 0) return false;
    const Step& step = steps[k];
    if (step.kind == Step::Kind::move)
        return steps[k - 1].kind != Step::Kind::wheel_up &&
               steps[k - 1].kind != Step::Kind::wheel_down;
    if (step.kind == Step::Kind::keys) return steps[k - 1].kind == Step::Kind::move;
    if (!is_button_change(step)) return false;
    for (std::size_t before = k; before-- > 0;) {
        if (steps[before].kind == Step::Kind::keys) continue;
        return is_button_change(steps[before]) && steps[before].value != step.value;
    }
    return false;
}

void play(const std::vector<Step>& steps, bool keep_apart, HeadlessConsole& console) {
    // The field editor's double click is a matter of time, not of order. The main loop puts the
    // commands in place as it starts, so the editor goes once it waits for its first input.
    console.then([] { edit_commands().item_editor = nullptr; });
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (keep_apart && comes_alone(steps, k)) console.pause(kSlowDelivery.gap);
        const Step& step = steps[k];
        switch (step.kind) {
            case Step::Kind::keys:
                console.keys(step.bytes);
                break;
            case Step::Kind::press:
                console.press(step.value);
                break;
            case Step::Kind::release:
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
}

std::string describe(const std::vector<Step>& steps) {
    static const char* const kNames[] = {"keys", "press",    "release",
                                         "move", "wheel up", "wheel down"};
    std::string text;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        if (comes_alone(steps, k)) text += "(alone) ";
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
    std::vector<Step> steps = read_steps(input);
    add_ending(steps);
    const InputScript each_alone = [&steps](HeadlessConsole& c) { play(steps, false, c); };
    const InputScript kept_apart = [&steps](HeadlessConsole& c) { play(steps, true, c); };
    const std::string& path = scratch_path("timing.dat");
    const std::string& out = scratch_path("timing.out");
    const RunResult slow = run_with_timing(path, file, each_alone, kSlowDelivery, out);
    const RunResult fast = run_with_timing(path, file, kept_apart, timing, out);
    FUZZ_CHECK(fast == slow, "gap " + std::to_string(timing.gap) +
                                 (timing.whole_reads ? " in whole reads" : "") +
                                 "\nsteps: " + describe(steps) + "\nslow: " + describe(slow) +
                                 "\nfast: " + describe(fast));
    return 0;
}
