#include "machine/mouse_driver.h"

#include <algorithm>
#include <cstdint>

#include "machine/dos_machine.h"
#include "machine/input_queue.h"

namespace {

constexpr std::uint16_t kInstalled = 0xFFFF;
constexpr std::uint16_t kButtonCount = 3;
// The vertical range is at least a DOS screen's, so that the home position and the band below
// it fit on a small terminal too.
constexpr int kDosRows = 25;
// A loop reads function 3 several times a pass (the menu five times); every this many reads with
// nothing new the driver waits for input, so that a loop idles instead of spinning while the
// reads of one pass are still answered at once.
constexpr int kReadsPerWait = 5;

// What the program can save and restore (functions 50h, 52h): the driver's settings and the
// virtual pointer, not the physical buttons or pointer.
struct Settings {
    std::int16_t x, y;  // the virtual pointer, in driver units
    std::int16_t min_x, max_x, min_y, max_y;
    std::int16_t set_y;  // the vertical position function 4 last set
    std::int16_t cursor_level;
    std::uint16_t screen_mask, cursor_mask;
    std::uint16_t event_mask, handler_offset, handler_segment;
};

// Function 5's place of a press whose cell is not known.
constexpr std::int16_t kNoCell = -1;

struct ButtonHistory {
    std::uint16_t presses = 0;
    // The terminal's cell of the last press, 8 units a cell from 0: where the user pointed,
    // which the virtual pointer, put home by function 4 again and again, cannot tell.
    std::int16_t x = 0, y = 0;
};

struct MouseState {
    bool installed = false;
    Settings settings{};
    std::uint16_t buttons = 0;  // bit 0 left, 1 right, 2 middle
    ButtonHistory history[kButtonCount];
    bool cell_known = false;  // the physical pointer's cell, once a report gave it
    int cell_column = 0;
    int cell_row = 0;
    // The terminal reports the pointer wherever it goes (a motion with no button held came):
    // its cell is where the user points, and motion moves the virtual pointer no more.
    bool pointing = false;
    bool cell_moved = false;  // to another cell since function 70h last told it
    int idle_reads = 0;
    MouseDriverHost host;
};

MouseState driver;

std::int16_t clamp(std::int64_t value, std::int16_t low, std::int16_t high) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, low, high));
}

void keep_in_range() {
    Settings& s = driver.settings;
    s.x = clamp(s.x, s.min_x, s.max_x);
    s.y = clamp(s.y, s.min_y, s.max_y);
}

void set_range(std::uint16_t from, std::uint16_t to, std::int16_t& low, std::int16_t& high) {
    low = static_cast<std::int16_t>(from);
    high = static_cast<std::int16_t>(to);
    if (low > high) std::swap(low, high);
    keep_in_range();
}

void reset() {
    Settings& s = driver.settings;
    s.min_x = 0;
    s.max_x = kScreenColumns * kUnitsPerCell - 1;
    s.min_y = 0;
    s.max_y = static_cast<std::int16_t>(
        std::max(driver.host.screen_rows(), kDosRows) * kUnitsPerCell - 1);
    s.x = static_cast<std::int16_t>((s.max_x + 1) / 2);
    s.y = static_cast<std::int16_t>((s.max_y + 1) / 2);
    s.set_y = s.y;
    s.cursor_level = -1;
    s.screen_mask = 0xFFFF;
    s.cursor_mask = 0x7700;
    s.event_mask = s.handler_offset = s.handler_segment = 0;
    for (ButtonHistory& h : driver.history) h = ButtonHistory{};
}

void apply(const MouseReport& report, bool read);

// A 1-based cell in units from 0; a cell past what 16 bits hold stays at their edge.
std::int16_t cell_units(int cell) {
    return clamp((std::int64_t{cell} - 1) * kUnitsPerCell, 0, INT16_MAX);
}

// Function 3 waits when it is read over and over with nothing new and nothing waiting that the
// loop reading it would take: a loop that waits for a release must still take input in.
void read_news() {
    if (input_mouse_poll()) {
        driver.idle_reads = 0;
        return;
    }
    if (++driver.idle_reads < kReadsPerWait) return;
    driver.idle_reads = 0;
    if (input_mouse_may_sleep()) driver.host.wait_for_input();
    input_mouse_poll();
}

// The settings go to and come from the program's buffer at ES:DX in the machine's memory.
void copy_settings(CpuRegs& r, bool save) {
    if (r.bx < sizeof(Settings)) return;
    auto* bytes = reinterpret_cast<unsigned char*>(&driver.settings);
    const FarAddress buffer{r.dx, r.es};
    constexpr std::uint16_t kSettingsBytes{sizeof(Settings)};
    for (std::uint16_t k = 0; k < kSettingsBytes; ++k) {
        if (save) {
            pokeb(buffer + k, bytes[k]);
        } else {
            bytes[k] = peekb(buffer + k);
        }
    }
    if (!save) keep_in_range();
}

// BX 1 when the physical pointer has moved to another cell since last asked, CX, DX that cell,
// 8 units a cell from 0; BX 0 where the terminal does not report it. Only what the reads of
// function 3 have taken in, so that a pass reads as often as before.
void tell_pointer_cell(CpuRegs& r) {
    r.bx = driver.pointing && driver.cell_moved ? 1 : 0;
    r.cx = static_cast<std::uint16_t>(cell_units(driver.cell_column));
    r.dx = static_cast<std::uint16_t>(cell_units(driver.cell_row));
    driver.cell_moved = false;
}

void mouse_interrupt(CpuRegs& r) {
    Settings& s = driver.settings;
    switch (r.ax) {
        case 0x00:  // reset: AX = FFFFh installed, BX = buttons
        case 0x21:  // software reset: the same, there being no hardware to reset
            reset();
            r.ax = kInstalled;
            r.bx = kButtonCount;
            break;
        case 0x01:  // show pointer: counted only, the terminal's own pointer stays as it is
            ++s.cursor_level;
            break;
        case 0x02:  // hide pointer
            --s.cursor_level;
            break;
        case 0x03:  // position and buttons: BX buttons, CX x, DX y
            read_news();
            r.bx = driver.buttons;
            r.cx = static_cast<std::uint16_t>(s.x);
            r.dx = static_cast<std::uint16_t>(s.y);
            break;
        case 0x04:  // set position CX, DX: the virtual pointer; physical motion goes on from here
            input_take_leading_motion();
            s.x = static_cast<std::int16_t>(r.cx);
            s.y = static_cast<std::int16_t>(r.dx);
            keep_in_range();
            s.set_y = s.y;
            break;
        // Presses of button BX since last asked: AX buttons, BX count, CX, DX the last one's cell.
        // Only what reads have taken in: reports still waiting belong to the reads to come.
        case 0x05:
            if (r.bx < kButtonCount) {
                ButtonHistory& h = driver.history[r.bx];
                r.bx = h.presses;
                r.cx = static_cast<std::uint16_t>(h.x);
                r.dx = static_cast<std::uint16_t>(h.y);
                h.presses = 0;
            } else {
                r.bx = r.cx = r.dx = 0;
            }
            r.ax = driver.buttons;
            break;
        case kPointerCellFunction:  // the physical pointer's cell: BX moved, CX, DX the cell
            tell_pointer_cell(r);
            break;
        case 0x07:  // horizontal range CX to DX
            set_range(r.cx, r.dx, s.min_x, s.max_x);
            break;
        case 0x08:  // vertical range CX to DX
            set_range(r.cx, r.dx, s.min_y, s.max_y);
            break;
        case 0x0A:  // text pointer masks CX, DX: kept, no pointer is drawn
            s.screen_mask = r.cx;
            s.cursor_mask = r.dx;
            break;
        case 0x0C:  // event handler ES:DX for mask CX: kept, never called (nothing runs unasked)
            s.event_mask = r.cx;
            s.handler_offset = r.dx;
            s.handler_segment = r.es;
            break;
        case 0x42:  // storage requirement: AX = 0 (can save), BX = bytes
            r.ax = 0;
            r.bx = sizeof(Settings);
            break;
        case 0x50:  // save state to ES:DX, BX bytes available
            copy_settings(r, true);
            break;
        case 0x52:  // restore state from ES:DX
            copy_settings(r, false);
            break;
        default:  // unknown function: registers unchanged
            break;
    }
}

// The physical pointer's move from its last cell moves the virtual pointer as far, up to the
// edge of its range however far the cell is.
void follow_pointer(int column, int row) {
    Settings& s = driver.settings;
    if (driver.pointing) {
        driver.cell_moved = driver.cell_moved || !driver.cell_known ||
                            column != driver.cell_column || row != driver.cell_row;
    } else if (driver.cell_known) {
        s.x = clamp(s.x + (std::int64_t{column} - driver.cell_column) * kUnitsPerCell, s.min_x,
                    s.max_x);
        s.y = clamp(s.y + (std::int64_t{row} - driver.cell_row) * kUnitsPerCell, s.min_y, s.max_y);
    }
    driver.cell_known = true;
    driver.cell_column = column;
    driver.cell_row = row;
}

// A notch moves the pointer from where function 4 last put it by more than half of that
// position: out of the home band (half to one and a half times home) whatever the step value.
void wheel_notch(int direction) {
    Settings& s = driver.settings;
    s.y = clamp(s.set_y + direction * (s.set_y / 2 + 1), s.min_y, s.max_y);
}

int button_index(int button) {
    return button == 1 ? 0 : button == 2 ? 1 : 2;
}

// A wheel notch that came while nothing read the mouse moves nothing: the step it came to is
// gone. A button change away from the pointer moves it by the motion the input line puts
// behind the change.
void apply(const MouseReport& report, bool read) {
    const bool button_change =
        report.kind == MouseReport::Kind::press || report.kind == MouseReport::Kind::release;
    if (report.points && report.kind == MouseReport::Kind::motion && report.button == 0)
        driver.pointing = true;
    if (!button_change || !driver.cell_known) follow_pointer(report.column, report.row);
    const auto bit = static_cast<std::uint16_t>(report.button & 7);
    switch (report.kind) {
        case MouseReport::Kind::press:
            driver.buttons |= bit;
            for (int b = 1; b <= 4; b <<= 1) {
                if ((bit & b) == 0) continue;
                ButtonHistory& h = driver.history[button_index(b)];
                ++h.presses;
                h.x = report.points ? cell_units(report.column) : kNoCell;
                h.y = report.points ? cell_units(report.row) : kNoCell;
            }
            break;
        case MouseReport::Kind::release:
            driver.buttons &= static_cast<std::uint16_t>(~bit);
            break;
        case MouseReport::Kind::motion:
            break;
        case MouseReport::Kind::wheel_up:
            if (read) wheel_notch(-1);
            break;
        case MouseReport::Kind::wheel_down:
            if (read) wheel_notch(1);
            break;
    }
}

}  // namespace

void install_mouse_driver(MouseDriverHost host) {
    driver = MouseState{};
    driver.host = std::move(host);
    reset();
    driver.installed = true;
    install_interrupt_handler(kMouseInterrupt, mouse_interrupt);
    input_set_mouse_sink(apply);
}

void remove_mouse_driver() {
    if (!driver.installed) return;
    remove_interrupt_handler(kMouseInterrupt);
    input_set_mouse_sink(nullptr);
    driver.installed = false;
}
