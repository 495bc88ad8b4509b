#include "machine/input_queue.h"

#include <algorithm>
#include <deque>

namespace {

// After this many polls of one kind with none of the other, the other kind is not being read:
// a loop that waits for a release lets the keys typed meanwhile wait, a loop that reads keys
// only lets the mouse reports before them go, so that neither waits for the other for ever.
constexpr int kIdlePolls = 16;
// More mouse reports than this waiting means nobody reads them: the oldest goes by unread.
constexpr int kMaxWaitingReports = 256;

struct Arrival {
    bool is_key = false;
    unsigned char byte = 0;
    MouseReport report;
    // The move of the button change before it: it waits until the change has stood.
    bool behind_change = false;
    // It came before the program's last pause ended: it may join the read of a move before it.
    bool came_in_pause = false;
};

struct Line {
    std::deque<Arrival> waiting;
    MouseReportSink sink;
    int polls_since_change = kDwellPolls;
    bool paused_since_change = true;
    // A wheel notch was taken in and the program has not put the pointer anywhere since: the
    // motion after it waits, or it would move the pointer off the notch's step unseen.
    bool notch_standing = false;
    // Polls since a report moved the pointer: a button change or notch after the move waits
    // until the loop has had a pass to see it (or put the pointer itself), as when it comes
    // alone; a notch would put the pointer in place of the move, a change be seen before it.
    int polls_since_move = kDwellPolls;
    // Polls since a read took reports in: a read late in a pass (after the loop's own test of
    // the buttons) takes in what the loop sees only in its next pass, so no wait may sleep
    // before that pass, or what comes later would be acted on first.
    int polls_since_take = kDwellPolls;
    // The program paused and looks again: what came meanwhile came together, as the two
    // clicks of a double click and a move between them.
    bool paused_since_read = false;
    // The cell of the last report taken in; none before the first, which only places.
    bool taken_cell_known = false;
    int taken_column = 0;
    int taken_row = 0;
    // The cell of the last report that came. A button change elsewhere is taken in as the
    // change, then the move: a loop that sees the buttons before the pointer, or the pointer
    // first, sees the same however the reports were read.
    bool cell_known = false;
    int column = 0;
    int row = 0;
    int key_polls_since_read = 0;
    int reads_since_key_poll = 0;
    int reports_waiting = 0;
};

Line line;

bool is_change(const MouseReport& report) {
    return report.kind != MouseReport::Kind::motion;
}

bool is_button_change(const MouseReport& report) {
    return report.kind == MouseReport::Kind::press || report.kind == MouseReport::Kind::release;
}

// Hands a report to the driver, noting its cell as the driver does (a button change moves
// nothing but the first place: the motion behind it moves the pointer). True when it moved
// the pointer from the last report's cell.
bool hand_over(const MouseReport& report, bool read) {
    if (line.sink) line.sink(report, read);
    if (line.taken_cell_known && is_button_change(report)) return false;
    const bool moved = line.taken_cell_known &&
                       (report.column != line.taken_column || report.row != line.taken_row);
    line.taken_cell_known = true;
    line.taken_column = report.column;
    line.taken_row = report.row;
    return moved;
}

bool change_may_follow() {
    return line.polls_since_change >= kDwellPolls || line.paused_since_change;
}

void count_poll() {
    if (line.polls_since_change < kDwellPolls) ++line.polls_since_change;
    if (line.polls_since_move < kDwellPolls) ++line.polls_since_move;
    if (line.polls_since_take < kDwellPolls) ++line.polls_since_take;
}

bool is_wheel(const MouseReport& report) {
    return report.kind == MouseReport::Kind::wheel_up ||
           report.kind == MouseReport::Kind::wheel_down;
}

// What one read of the driver took in so far.
struct ReadSoFar {
    bool took = false;
    bool took_change = false;
    int changed = 0;  // the buttons whose change it took
    bool wheeled = false;
};

// Whether `arrival` may join the read: a notch only alone, first in its read (it puts the
// pointer relative to where the program put it, over any motion before it); no change while
// the last one has not stood long enough, nor one behind a change this read took; no second
// change of the same button or a second notch.
bool may_take(const Arrival& arrival, const ReadSoFar& read) {
    const MouseReport& report = arrival.report;
    const bool wheel = is_wheel(report);
    if (wheel && read.took) return false;
    if (arrival.behind_change && (read.took_change || !change_may_follow())) return false;
    if (!is_change(report)) return true;
    if (line.polls_since_move < kDwellPolls && !(line.paused_since_read && arrival.came_in_pause))
        return false;
    if (!read.took_change && !change_may_follow()) return false;
    return !(wheel ? read.wheeled : (read.changed & report.button & 7) != 0);
}

// Takes in the mouse reports from the front of the line, keys passed over only when
// `past_keys`: motion freely, button changes and a wheel notch up to the first one that would
// undo what this poll took in (the release of a button it saw pressed), nothing after a wheel
// notch, and no change while the last one taken in has not stood long enough.
bool take_reports(bool past_keys) {
    ReadSoFar read;
    for (auto it = line.waiting.begin(); it != line.waiting.end();) {
        if (it->is_key) {
            if (!past_keys) break;
            ++it;
            continue;
        }
        const MouseReport report = it->report;
        const bool wheel = is_wheel(report);
        if (line.notch_standing && line.polls_since_change < kDwellPolls) break;
        line.notch_standing = false;
        if (!may_take(*it, read)) break;
        if (is_change(report)) {
            read.took_change = true;
            if (wheel) {
                read.wheeled = true;
            } else {
                read.changed |= report.button & 7;
            }
        }
        it = line.waiting.erase(it);
        --line.reports_waiting;
        read.took = true;
        const bool moved = hand_over(report, true);
        // Motion after a notch would undo the step before anyone saw it.
        if (wheel) {
            line.notch_standing = true;
            break;
        }
        if (moved) line.polls_since_move = 0;
    }
    if (read.took) {
        line.paused_since_read = false;
        line.polls_since_take = 0;
    }
    if (read.took_change) {
        line.polls_since_change = 0;
        line.paused_since_change = false;
    }
    return read.took;
}

// Nobody reads the mouse: the reports before the first key go by unread.
void let_reports_go() {
    while (!line.waiting.empty() && !line.waiting.front().is_key) {
        const MouseReport report = line.waiting.front().report;
        line.waiting.pop_front();
        --line.reports_waiting;
        hand_over(report, false);
    }
}

bool front_is_key() {
    return !line.waiting.empty() && line.waiting.front().is_key;
}

void queue_report(const MouseReport& report, bool behind_change) {
    if (line.reports_waiting == kMaxWaitingReports) {
        auto oldest = std::find_if(line.waiting.begin(), line.waiting.end(),
                                   [](const Arrival& a) { return !a.is_key; });
        const MouseReport unread = oldest->report;
        line.waiting.erase(oldest);
        --line.reports_waiting;
        hand_over(unread, false);
    }
    line.waiting.push_back(Arrival{false, 0, report, behind_change});
    ++line.reports_waiting;
}

bool front_is_report() {
    return !line.waiting.empty() && !line.waiting.front().is_key;
}

}  // namespace

void input_queue_reset() {
    MouseReportSink sink = std::move(line.sink);
    line = Line{};
    line.sink = std::move(sink);
}

void input_set_mouse_sink(MouseReportSink sink) {
    line.sink = std::move(sink);
    line.paused_since_change = true;
    line.cell_known = false;
    line.taken_cell_known = false;
    if (line.sink) return;
    std::erase_if(line.waiting, [](const Arrival& a) { return !a.is_key; });
    line.reports_waiting = 0;
}

void input_key_arrived(unsigned char byte) {
    line.waiting.push_back(Arrival{true, byte, {}});
}

void input_mouse_arrived(const MouseReport& report) {
    if (!line.sink) return;
    const bool moved = line.cell_known && (report.column != line.column || report.row != line.row);
    line.cell_known = true;
    line.column = report.column;
    line.row = report.row;
    queue_report(report, false);
    if (moved && is_button_change(report))
        // Made here, not reported: it does not tell that the terminal reports every motion.
        queue_report(MouseReport{MouseReport::Kind::motion, report.column, report.row, 0, false},
                     true);
}

// Only a poll that the other kind's input holds up counts towards that kind being unread: a
// burst of keys read one after another says nothing of the mouse. Once the reports held up have
// gone, the count begins again: the next ones may come to a loop that reads the mouse.
bool input_key_poll() {
    count_poll();
    line.reads_since_key_poll = 0;
    if (front_is_report() && line.key_polls_since_read < kIdlePolls) ++line.key_polls_since_read;
    if (line.key_polls_since_read >= kIdlePolls) {
        let_reports_go();
        line.key_polls_since_read = 0;
    }
    return front_is_key() && line.polls_since_change >= kDwellPolls;
}

unsigned char input_take_key() {
    const unsigned char byte = line.waiting.front().byte;
    line.waiting.pop_front();
    return byte;
}

bool input_mouse_poll() {
    count_poll();
    line.key_polls_since_read = 0;
    if (front_is_key() && line.reads_since_key_poll < kIdlePolls) ++line.reads_since_key_poll;
    return take_reports(line.reads_since_key_poll >= kIdlePolls);
}

void input_take_leading_motion() {
    line.polls_since_move = kDwellPolls;  // the new place overrides every move before it
    // After a notch the motion waiting came later: it moves the pointer from its new place.
    if (line.notch_standing) {
        line.notch_standing = false;
        return;
    }
    while (!line.waiting.empty() && !line.waiting.front().is_key &&
           !is_change(line.waiting.front().report)) {
        const MouseReport report = line.waiting.front().report;
        line.waiting.pop_front();
        --line.reports_waiting;
        hand_over(report, true);
    }
}

void input_paused() {
    line.paused_since_change = true;
    line.paused_since_read = true;
    for (Arrival& arrival : line.waiting) arrival.came_in_pause = true;
}

bool input_queue_empty() {
    return line.waiting.empty();
}

bool input_may_sleep() {
    return line.waiting.empty() && line.polls_since_take >= kDwellPolls;
}

bool input_mouse_may_sleep() {
    if (line.reports_waiting > 0 || line.polls_since_take < kDwellPolls) return false;
    return line.waiting.empty() || line.reads_since_key_poll >= kIdlePolls;
}
