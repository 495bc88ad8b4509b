// The mouse report decoder and the driver behind it: SGR and normal-encoding reports, whole,
// cut between reads, malformed or mixed with other bytes. A whole report gives its event at
// its cell; the driver's pointer stays inside its range and follows the reports' direction;
// its buttons are, once the reads of a polling pass took a report in, the ones the reports
// left down.
//
// Input (FuzzedDataProvider): a series of steps, each a well-formed report cut in two reads,
// raw bytes, or a time-out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "input/mymouse.h"
#include "support/fuzz_support.h"
#include "terminal/key_decoder.h"
#include "testing/headless.h"

namespace {

struct Pointer {
    int x;
    int y;
};

Pointer pointer() {
    return {static_cast<int>(get_MouseX()), static_cast<int>(get_MouseY())};
}

std::string sgr(int code, int column, int row, bool release) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (release ? "m" : "M");
}

std::string normal(int code, int column, int row) {
    std::string report = "\x1b[M";
    for (int value : {code + 32, column + 32, row + 32}) report += static_cast<char>(value);
    return report;
}

class Driven {
  public:
    // Feeds decoded reports to the driver, checking the pointer after each.
    void feed(const TerminalInput& input, std::size_t from) {
        for (std::size_t k = from; k < input.mouse.size(); ++k) {
            const MouseReport& report = input.mouse[k];
            FUZZ_CHECK(report.column >= 1 && report.row >= 1, "report outside the screen");
            Pointer before = pointer();
            console_mouse_report(report);
            // The driver takes a button change in once the state before it stood for the reads
            // of a polling pass: the reads of two passes take the report in whole.
            for (int read = 0; read < 16; ++read) pointer();
            Pointer after = pointer();
            FUZZ_CHECK(after.x >= 0 && after.x <= 80 * 8 - 1, std::to_string(after.x));
            FUZZ_CHECK(after.y >= 0 && after.y <= 25 * 8 - 1, std::to_string(after.y));
            if (has_cell_ && report.kind != MouseReport::Kind::wheel_up &&
                report.kind != MouseReport::Kind::wheel_down) {
                // Further right never moves the pointer left, and so on.
                if (report.column > column_)
                    FUZZ_CHECK(after.x >= before.x, move(report, before, after));
                if (report.column < column_)
                    FUZZ_CHECK(after.x <= before.x, move(report, before, after));
                if (report.row > row_) FUZZ_CHECK(after.y >= before.y, move(report, before, after));
                if (report.row < row_) FUZZ_CHECK(after.y <= before.y, move(report, before, after));
            }
            has_cell_ = true;
            column_ = report.column;
            row_ = report.row;
            if (report.kind == MouseReport::Kind::press) buttons_ |= report.button;
            if (report.kind == MouseReport::Kind::release) buttons_ &= ~report.button;
            FUZZ_CHECK(buttons_shown() == buttons_, "buttons " + std::to_string(buttons_));
        }
    }

  private:
    static int buttons_shown() {
        int shown = 0;
        for (int mask : {1, 2, 4})
            if (get_Button(static_cast<char>(mask)) == button_Down) shown |= mask;
        return shown;
    }

    std::string move(const MouseReport& report, Pointer before, Pointer after) const {
        return "from cell " + std::to_string(column_) + "," + std::to_string(row_) + " to " +
               std::to_string(report.column) + "," + std::to_string(report.row) + ": pointer " +
               std::to_string(before.x) + "," + std::to_string(before.y) + " -> " +
               std::to_string(after.x) + "," + std::to_string(after.y);
    }

    bool has_cell_ = false;
    int column_ = 0;
    int row_ = 0;
    int buttons_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    HeadlessConsole console;
    console.with_mouse();
    init_Mouse();
    InputDecoder decoder;
    TerminalInput out;
    Driven driver;
    // Function 3 waits on the console when read often with nothing new; the headless console
    // ends such a wait after a minute of its virtual time, which no input here comes near.
    while (input.remaining_bytes() > 0) {
        const std::size_t before = out.mouse.size();
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
            case 1: {
                // A press or release of button 1 to 3 in either encoding, read in two parts.
                const int button = input.ConsumeIntegralInRange(0, 2);
                const bool use_sgr = input.ConsumeBool();
                const bool release = input.ConsumeBool();
                const int limit = use_sgr ? 5000 : 223;
                const int column = input.ConsumeIntegralInRange(1, limit);
                const int row = input.ConsumeIntegralInRange(1, limit);
                const std::string report = use_sgr ? sgr(button, column, row, release)
                                                   : normal(release ? 3 : button, column, row);
                const std::size_t cut = input.ConsumeIntegralInRange<std::size_t>(0, report.size());
                const bool fresh = !decoder.has_partial();
                decoder.decode(report.substr(0, cut), false, out);
                decoder.decode(report.substr(cut), false, out);
                if (fresh) {
                    // The normal encoding's release lets go every button held: one report each.
                    FUZZ_CHECK(out.mouse.size() >= before + (release && !use_sgr ? 0 : 1),
                               escaped(report));
                    for (std::size_t k = before; k < out.mouse.size(); ++k) {
                        FUZZ_CHECK(out.mouse[k].column == column && out.mouse[k].row == row,
                                   escaped(report));
                        FUZZ_CHECK(out.mouse[k].kind == (release ? MouseReport::Kind::release
                                                                 : MouseReport::Kind::press),
                                   escaped(report));
                    }
                }
                break;
            }
            case 2:
                decoder.decode(input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 16)),
                               false, out);
                break;
            default:
                decoder.decode("", true, out);
                break;
        }
        driver.feed(out, before);
    }
    return 0;
}
