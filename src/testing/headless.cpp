/*
 * Plays a script of keys, mouse reports and actions on a virtual clock that moves only while the
 * program waits or sleeps. The building calls stamp each step with its due time and queue it;
 * waits and sleeps take steps from the front, move the clock up to them and hand their input to
 * the key queue or the mouse driver. The screen is shared global state, emptied on construction,
 * and the reading methods look at it directly.
 */
#include "testing/headless.h"

#include <algorithm>

#include "machine/input_queue.h"

HeadlessConsole::HeadlessConsole(int rows) : rows_(rows) {
    console_screen() = ScreenBuffer{};
    set_console_backend(this);
}

// Detaches only if this console is still the backend: one made later has taken its place and must
// stay attached.
HeadlessConsole::~HeadlessConsole() {
    remove_mouse_driver();
    if (&console_backend() == this) set_console_backend(nullptr);
}

// Counting from the later of the last step and the clock keeps due times in order and out of the
// past. With gap 20, pause(10000) and then a key on a new console makes the key due at 10020.
HeadlessConsole& HeadlessConsole::add(Step step) {
    last_step_ = std::max(last_step_, now_) + gap;
    step.at = last_step_;
    script_.push_back(std::move(step));
    return *this;
}

HeadlessConsole& HeadlessConsole::keys(const std::string& bytes) {
    return add(Step{Step::Kind::keys, 0, bytes, {}, {}});
}

HeadlessConsole& HeadlessConsole::scan(int scan_code) {
    return keys(std::string{'\0', static_cast<char>(scan_code)});
}

HeadlessConsole& HeadlessConsole::mouse(MouseReport report) {
    return add(Step{Step::Kind::mouse, 0, {}, report, {}});
}

HeadlessConsole& HeadlessConsole::move_to(int column, int row) {
    pointer_column_ = column;
    pointer_row_ = row;
    return mouse({MouseReport::Kind::motion, column, row, buttons_, reports_cells});
}

// buttons_ gathers the held buttons for later motion reports, while the press report itself names
// only the button that changed.
HeadlessConsole& HeadlessConsole::press(int button) {
    buttons_ |= button;
    return mouse({MouseReport::Kind::press, pointer_column_, pointer_row_, button, reports_cells});
}

HeadlessConsole& HeadlessConsole::release(int button) {
    buttons_ &= ~button;
    return mouse(
        {MouseReport::Kind::release, pointer_column_, pointer_row_, button, reports_cells});
}

HeadlessConsole& HeadlessConsole::then(std::function<void()> action) {
    return add(Step{Step::Kind::action, 0, {}, {}, std::move(action)});
}

HeadlessConsole& HeadlessConsole::pause(unsigned milliseconds) {
    last_step_ = std::max(last_step_, now_) + milliseconds;
    return *this;
}

HeadlessConsole& HeadlessConsole::with_mouse() {
    install_mouse_driver(console_mouse_host());
    return *this;
}

// The clock never runs back. ScriptRanDry comes once the script is empty and more than kDryAfterMs
// has passed since its last step.
void HeadlessConsole::advance_to(std::uint64_t time) {
    now_ = std::max(now_, time);
    if (script_.empty() && now_ > last_step_ + kDryAfterMs) throw ScriptRanDry{};
}

// Takes in the next step that is due by the end of the wait (with whole_reads, the others due by
// then too).
void HeadlessConsole::take_input_within(int milliseconds) {
    // A wait until input takes the next step whenever it comes; past the script's end, time
    // runs on in idle waits until the script counts as dry.
    if (milliseconds == kUntilInput) {
        if (!script_.empty()) {
            take_step();
            while (whole_reads && !script_.empty() && script_.front().at <= now_) take_step();
            return;
        }
        milliseconds = kIdleWaitMs;
    }
    std::uint64_t until = now_ + static_cast<std::uint64_t>(std::max(milliseconds, 0));
    if (!script_.empty() && script_.front().at <= until) {
        take_step();
        while (whole_reads && !script_.empty() && script_.front().at <= now_) take_step();
        return;
    }
    advance_to(until);
}

void HeadlessConsole::take_step() {
    // The step leaves the queue before it runs, so an action that itself waits for input goes on
    // with the step after it.
    Step step = std::move(script_.front());
    script_.pop_front();
    now_ = std::max(now_, step.at);
    if (step.kind == Step::Kind::keys) {
        for (char b : step.bytes) console_key_arrived(static_cast<unsigned char>(b));
    } else if (step.kind == Step::Kind::mouse) {
        console_mouse_report(step.report);
    } else {
        step.action();
    }
}

bool HeadlessConsole::script_done() const {
    return script_.empty() && input_queue_empty();
}

// Input that arrives while the system sleeps is taken in as a terminal's would be: keys queue
// up and the mouse driver holds its reports until they are read.
void HeadlessConsole::run_clock_for(unsigned milliseconds) {
    const std::uint64_t until = now_ + milliseconds;
    while (!script_.empty() && script_.front().at <= until) take_step();
    advance_to(until);
}

std::string HeadlessConsole::text(int x, int y, int length) const {
    const ScreenBuffer& s = console_screen();
    std::string out;
    if (y < 1 || y > s.rows) return out;
    for (int k = x; k < x + length && k <= 80; ++k)
        out += static_cast<char>(s.cells[y - 1][k - 1].byte);
    return out;
}

std::string HeadlessConsole::row_text(int y) const {
    std::string row = text(1, y, 80);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

int HeadlessConsole::colour_at(int x, int y) const {
    const ScreenBuffer& s = console_screen();
    if (y < 1 || y > s.rows || x < 1 || x > 80) return -1;
    return s.cells[y - 1][x - 1].colour;
}

int HeadlessConsole::cursor_type() const {
    return console_screen().cursor_type;
}
