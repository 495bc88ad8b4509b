// The headless console for tests: a script of keys, mouse reports and pauses on a virtual
// clock, and the screen's cells to read back. A script that runs dry ends the run with an
// exception instead of waiting for ever.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "console/backend.h"
#include "machine/mouse_driver.h"

// Thrown when the system keeps waiting for input after the script has ended.
struct ScriptRanDry : std::runtime_error {
    ScriptRanDry() : std::runtime_error("the input script ran dry") {}
};

// Thrown by dos_exit under the headless console, so that a test sees the status.
struct ProgramExit {
    int status;
};

class HeadlessConsole : public ConsoleBackend {
  public:
    explicit HeadlessConsole(int rows = 25);
    ~HeadlessConsole() override;

    // Script. Each step comes `gap` ms of virtual time after the one before.
    HeadlessConsole& keys(const std::string& bytes);  // bytes as getch gives them
    HeadlessConsole& key(int byte) { return keys(std::string(1, static_cast<char>(byte))); }
    HeadlessConsole& scan(int scan_code);  // the IBM 0 byte and a scan code
    HeadlessConsole& mouse(MouseReport report);
    HeadlessConsole& move_to(int column, int row);
    HeadlessConsole& press(int button);
    HeadlessConsole& release(int button);
    HeadlessConsole& click(int button) { return press(button).release(button); }
    HeadlessConsole& pause(unsigned milliseconds);
    // Runs `action` when the system next waits for input there, as if another program acted
    // between two keys.
    HeadlessConsole& then(std::function<void()> action);
    HeadlessConsole& with_mouse();  // installs the mouse driver at 33h
    // Whether move_to, press and release report where the pointer is, as a terminal does; by
    // default they tell only how far it moved, as a DOS mouse does.
    bool reports_cells = false;
    unsigned gap = 20;
    // Whether a wait takes in every step that is due, as one read of a terminal takes in all
    // that came: without, a wait takes one step, as from a terminal that reports one at a time.
    bool whole_reads = false;

    // What the system has shown.
    std::string row_text(int y) const;  // the bytes of row y, trailing blanks cut
    std::string text(int x, int y, int length) const;
    int colour_at(int x, int y) const;
    int cursor_type() const;
    int beeps() const { return beeps_; }
    std::uint64_t clock() const { return now_; }
    int presents() const { return presents_; }
    bool script_done() const;

    // ConsoleBackend.
    int rows() override { return rows_; }
    void present(const ScreenBuffer&) override { ++presents_; }
    void wait_input(int milliseconds) override { take_input_within(milliseconds); }
    void beep() override { ++beeps_; }
    void sleep(unsigned milliseconds) override { run_clock_for(milliseconds); }
    std::uint64_t now_ms() override { return now_; }
    int run_command(const char* command) override {
        commands.emplace_back(command);
        return command_status;
    }
    [[noreturn]] void end_run(int status) override { throw ProgramExit{status & 0xFF}; }

    // The commands run_command was given; they are not run.
    std::deque<std::string> commands;
    int command_status = 0;

  private:
    struct Step {
        enum class Kind { keys, mouse, action } kind;
        std::uint64_t at;
        std::string bytes;
        MouseReport report;
        std::function<void()> action;
    };
    HeadlessConsole& add(Step step);
    void take_input_within(int milliseconds);
    void run_clock_for(unsigned milliseconds);
    void take_step();
    void advance_to(std::uint64_t time);

    int rows_;
    std::deque<Step> script_;
    std::uint64_t now_ = 0;
    std::uint64_t last_step_ = 0;
    int beeps_ = 0;
    int presents_ = 0;
    int pointer_column_ = 1;
    int pointer_row_ = 1;
    int buttons_ = 0;
};

// How long the system may go on waiting after the script's last step before it ran dry.
inline constexpr std::uint64_t kDryAfterMs = 60000;
