#include "console/conio.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "charset/charset.h"
#include "console/backend.h"
#include "console/dos_keys.h"
#include "host/clock.h"
#include "machine/input_queue.h"

namespace {

// Stands in until a terminal is opened: `zel` without arguments and `zel v` need none.
class DetachedBackend : public ConsoleBackend {
  public:
    int rows() override { return 25; }
    void present(const ScreenBuffer&) override {}
    void wait_input(int milliseconds) override {
        sleep(static_cast<unsigned>(milliseconds == kUntilInput ? kIdleWaitMs : milliseconds));
    }
    void beep() override {}
    void sleep(unsigned milliseconds) override { pause_ms(static_cast<int>(milliseconds)); }
    std::uint64_t now_ms() override { return static_cast<std::uint64_t>(monotonic_ms()); }
    int run_command(const char* command) override { return std::system(command); }
    [[noreturn]] void end_run(int status) override { std::exit(status); }
};

DetachedBackend detached;
ConsoleBackend* active = &detached;
ScreenBuffer screen;
// Keys put back with ungetch, the next one last.
unsigned char kept_keys[kUngetRoom];
int kept = 0;
void (*key_gate)() = nullptr;

bool on_screen(int y) {
    return y >= 1 && y <= screen.rows;
}

void blank_cells(int y, int from_x) {
    if (!on_screen(y)) return;
    for (int x = from_x; x <= kScreenColumns; ++x)
        screen.cells[y - 1][x - 1] = Cell{' ', static_cast<std::uint8_t>(screen.colour)};
}

void scroll_up() {
    for (int y = 1; y < screen.rows; ++y)
        for (int x = 0; x < kScreenColumns; ++x) screen.cells[y - 1][x] = screen.cells[y][x];
    blank_cells(screen.rows, 1);
}

// One row down; past the last row the screen scrolls, but only for a cursor that is on it.
void next_row() {
    if (screen.cursor_y == screen.rows) {
        scroll_up();
    } else {
        ++screen.cursor_y;
    }
}

void put_byte(unsigned char byte) {
    if (byte == '\n') {
        next_row();
        return;
    }
    if (byte == '\r') {
        screen.cursor_x = 1;
        return;
    }
    if (on_screen(screen.cursor_y))
        screen.cells[screen.cursor_y - 1][screen.cursor_x - 1] =
            Cell{byte, static_cast<std::uint8_t>(screen.colour)};
    if (++screen.cursor_x > kScreenColumns) {
        screen.cursor_x = 1;
        next_row();
    }
}

}  // namespace

ScreenBuffer& console_screen() {
    return screen;
}

ConsoleBackend& console_backend() {
    return *active;
}

void set_console_backend(ConsoleBackend* backend) {
    active = backend ? backend : &detached;
    kept = 0;
    input_queue_reset();
    screen.rows = active->rows();
    if (screen.rows < 1) screen.rows = 1;
    if (screen.rows > kMaxScreenRows) screen.rows = kMaxScreenRows;
}

// Every wait for input, of the keyboard and of the mouse driver alike, comes here, and only
// when nothing waits that the loop would take: the screen is shown, then the backend sleeps
// until input (or a signal that needs the screen shown again) comes.
namespace {

std::function<void()> resize_action;
int rows_drawn_for = 0;

}  // namespace

ResizeAction::ResizeAction(std::function<void()> action) : before_(std::move(resize_action)) {
    resize_action = std::move(action);
    rows_drawn_for = shown_rows();
}

ResizeAction::~ResizeAction() {
    resize_action = std::move(before_);
    rows_drawn_for = shown_rows();
}

// The terminal tells its new size when the screen is shown.
void console_wait_for_input() {
    active->present(screen);
    if (resize_action && shown_rows() != rows_drawn_for) {
        rows_drawn_for = shown_rows();
        resize_action();
        active->present(screen);
    }
    active->wait_input(kUntilInput);
    // A signal noted by its handler has ended the wait above (the backend's wake-up): a run
    // that such a signal ends is ended here, after the wait and before any further poll.
}

void set_console_key_gate(void (*gate)()) {
    key_gate = gate;
}

void console_key_arrived(unsigned char byte) {
    input_key_arrived(byte);
}

void console_mouse_report(const MouseReport& report) {
    input_mouse_arrived(report);
}

MouseDriverHost console_mouse_host() {
    return {screen_rows, console_wait_for_input};
}

void clrscr() {
    for (int y = 1; y <= screen.rows; ++y) blank_cells(y, 1);
    screen.cursor_x = 1;
    screen.cursor_y = 1;
}

void clreol() {
    blank_cells(screen.cursor_y, screen.cursor_x);
}

// Like the DOS library, a position off the screen's columns leaves the cursor where it was;
// rows below the last one are kept, and what is written there is clipped.
void gotoxy(int x, int y) {
    if (x < 1 || x > kScreenColumns || y < 1 || y > kMaxScreenRows) return;
    screen.cursor_x = x;
    screen.cursor_y = y;
}

int wherex() {
    return screen.cursor_x;
}
int wherey() {
    return screen.cursor_y;
}

void textcolor(int colour) {
    screen.colour = colour & 0xFF;
}

void set_bar_colour(int colour) {
    screen.bar_colour = colour & 0xFF;
}

// A background has the eight dark colours only. Black is the screen's own background, on which
// the bar would vanish: it takes the light grey of a monochrome bar instead.
int bar_attribute(int colour) {
    int background = colour & 0x07;
    if (background == 0) background = 7;
    const bool dark = background == 1 || background == 4 || background == 5;
    return background << 4 | (dark ? 0x0F : 0x00);
}

int cprintf(const char* format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return 0;
    }
    std::string large;
    const char* text = small;
    if (static_cast<std::size_t>(length) >= sizeof small) {
        large.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.c_str();
    }
    va_end(again);
    for (int k = 0; k < length; ++k) put_byte(static_cast<unsigned char>(text[k]));
    return length;
}

void _setcursortype(int type) {
    screen.cursor_type = type;
}

// A key is there once everything that came before it was taken in; mouse reports waiting
// ahead of it are no reason to sleep.
int kbhit() {
    if (kept > 0 || input_key_poll()) return 1;
    if (!input_may_sleep()) return 0;
    console_wait_for_input();
    return input_key_poll() ? 1 : 0;
}

int kbhit_within(unsigned milliseconds) {
    if (kept > 0 || input_key_poll()) return 1;
    active->present(screen);
    active->wait_input(static_cast<int>(milliseconds));
    return input_key_poll() ? 1 : 0;
}

int getch() {
    if (kept > 0) return kept_keys[--kept];
    while (!input_key_poll())
        if (input_may_sleep()) console_wait_for_input();
    if (key_gate) key_gate();
    return input_take_key();
}

int ungetch(int key) {
    if (kept == kUngetRoom) return -1;
    kept_keys[kept++] = static_cast<unsigned char>(key);
    return key;
}

namespace {

// Takes the last character of the line back, from the text and from the screen.
void take_back(char* text, int& length) {
    int width = 1;
    if (length >= 2) {
        text[length] = '\0';
        if (nthctype(text, length - 1) == 2) width = 2;
    }
    length -= width;
    for (int k = 0; k < width && screen.cursor_x > 1; ++k) {
        --screen.cursor_x;
        put_byte(' ');
        --screen.cursor_x;
    }
}

}  // namespace

// Cursor and function keys, control codes and a lead byte without its trail byte are no
// characters: none of them reaches the line.
char* cgets(char* buf) {
    return cgets_typed(buf, 0);
}

char* cgets_typed(char* buf, int typed) {
    const int maximum = static_cast<unsigned char>(buf[0]);
    char* text = buf + 2;
    int length = std::clamp(typed, 0, maximum);
    cprintf("%.*s", length, text);
    for (;;) {
        const int key = getch();
        if (key == kKeyEnter) break;
        if (key == kKeyEsc) {
            length = 0;
            break;
        }
        if (key == 0) {
            getch();  // the scan code
            continue;
        }
        if (key == kPc98Left) {  // Backspace
            if (length > 0) take_back(text, length);
            continue;
        }
        if (key < 0x20 || key == 0x7F) continue;
        char character[2] = {static_cast<char>(key), 0};
        int width = 1;
        if (is_shift_jis_lead(static_cast<unsigned char>(key))) {
            const int trail = getch();
            if (!is_shift_jis_trail(static_cast<unsigned char>(trail))) {
                ungetch(trail);
                continue;
            }
            character[1] = static_cast<char>(trail);
            width = 2;
        }
        // A double-byte character is taken whole or not at all.
        if (length + width > maximum) continue;
        for (int k = 0; k < width; ++k) text[length++] = character[k];
        cprintf("%.*s", width, character);
    }
    buf[1] = static_cast<char>(length);
    text[length] = '\0';
    return text;
}

int nthctype(const char* s, int n) {
    if (n < 0) return -1;
    int type = 0;
    for (int k = 0; k <= n; ++k) {
        unsigned char b = static_cast<unsigned char>(s[k]);
        if (b == 0) return -1;
        if (type == 1) {
            type = is_shift_jis_trail(b) ? 2 : -1;
        } else {
            type = is_shift_jis_lead(b) ? 1 : 0;
        }
    }
    return type;
}

void delay(unsigned milliseconds) {
    active->present(screen);
    active->sleep(milliseconds);
    input_paused();
}

void sound(unsigned) {
    active->beep();
}

void nosound() {}

int screen_rows() {
    return screen.rows;
}

int shown_rows() {
    return std::min(active->shown_rows(), screen.rows);
}
