// The seam between the console services and what shows them: a terminal or a test's script.
#pragma once

#include <cstdint>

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
    // Shows the screen's cells; a terminal sends only what changed.
    virtual void present(const ScreenBuffer& screen) = 0;
    // Waits up to `milliseconds` for input and takes in what arrived: key bytes into the key
    // queue, mouse reports to the mouse driver. Returns early when anything arrived.
    virtual void wait_input(int milliseconds) = 0;
    virtual bool key_waiting() = 0;
    // The next key byte; only called while key_waiting().
    virtual int read_key() = 0;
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

// What every polling read does when nothing is waiting: shows the screen, then waits up to
// `milliseconds` for input. Input ends the wait at once, so the wait sets only how often an
// idle menu wakes up: 25 ms keeps a waiting menu near 0 % of a core.
inline constexpr int kIdleWaitMs = 25;
void console_wait_input(int milliseconds);
