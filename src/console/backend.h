// The seam between the DOS console services (console/) and what shows them: the Linux terminal
// (terminal/) or a test's script.
#pragma once

#include <cstdint>

#include "machine/mouse_driver.h"

struct Cell {
    std::uint8_t byte = ' ';
    std::uint8_t colour = 7;
};

inline constexpr int kMaxScreenRows = 64;

// The virtual DOS text screen: 80 columns, the backend's rows, one byte and a colour a cell.
// A double-byte character is its lead byte and trail byte in two neighbouring cells.
struct ScreenBuffer {
    Cell cells[kMaxScreenRows][80];
    int rows = 25;
    int cursor_x = 1;  // 1-based; a row outside 1..rows takes no output
    int cursor_y = 1;
    int colour = 7;
    int cursor_type = 1;
    int bar_colour = -1;  // the colour of the bar, -1 none (set_bar_colour)
};

ScreenBuffer& console_screen();

class ConsoleBackend {
  public:
    virtual ~ConsoleBackend() = default;
    // Rows the screen has.
    virtual int rows() = 0;
    // Rows the user sees now: a terminal may show fewer than the screen has.
    virtual int shown_rows() { return rows(); }
    // Shows the screen's cells; a terminal sends only what changed.
    virtual void present(const ScreenBuffer& screen) = 0;
    // Waits up to `milliseconds` (kUntilInput: for as long as it takes) for input and hands
    // what arrived, in its order, to console_key_arrived and console_mouse_report. Returns
    // early when anything arrived, or when a signal (a resize) needs the screen shown again.
    virtual void wait_input(int milliseconds) = 0;
    virtual void beep() = 0;
    virtual void sleep(unsigned milliseconds) = 0;
    virtual std::uint64_t now_ms() = 0;
    // Runs a shell command with the terminal handed over to it; returns the wait status.
    virtual int run_command(const char* command) = 0;
    // Ends the run with the terminal given back.
    [[noreturn]] virtual void end_run(int status) = 0;
};

// The backend in use; the terminal backend once the program has opened it.
ConsoleBackend& console_backend();
void set_console_backend(ConsoleBackend* backend);

inline constexpr int kUntilInput = -1;

// How long a backend with no input of its own idles per wait.
inline constexpr int kIdleWaitMs = 25;
// What every poll does when nothing is waiting that it would take: shows the screen, then waits
// for input. Only input can change what a poll sees, so the wait lasts until input comes.
void console_wait_for_input();
// Called before each key from the line of input is handed to the program, which may wait
// (boundedly) for what the key must meet: the desktop's input method switched as it asked.
void set_console_key_gate(void (*gate)());

// Where a backend hands what arrived, in the order it arrived: the key bytes as getch gives
// them, and what the pointer did (for the mouse driver, when one is installed).
void console_key_arrived(unsigned char byte);
void console_mouse_report(const MouseReport& report);
// What the mouse driver needs of this console (its rows, its idle wait), for installing one.
MouseDriverHost console_mouse_host();
