// Runs zel on a real terminal emulator: a private tmux server, one 80x25 pane, keys in, the
// screen, standard output and the exit status out. Every wait is bounded.
//
// Usage:
//   TmuxSession zel({"menu.dat"});                 // build/zel menu.dat in a scratch dir
//   TmuxSession zel({"menu.dat"}, TmuxOptions::with_term("xterm-256color"));
//   write_file(zel.path("menu.dat"), ...);         // with options.start = false, then start()
//   ASSERT_TRUE(zel.wait_for("1:"));               // text anywhere on the screen
//   zel.send_keys({"Down", "Enter"});              // tmux key names (C-c, F1, Escape ...)
//   zel.send_text("12");                           // literal text, UTF-8
//   zel.send_bytes("\x1b[<0;10;5M");               // raw bytes (mouse reports, sequences)
//   zel.mouse_click(1); zel.right_hold(2);         // paced mouse gestures
//   ASSERT_TRUE(zel.wait_exit());
//   EXPECT_EQ(zel.status(), 32);  EXPECT_EQ(zel.standard_output(), "...\n");
//   zel.screen(), zel.row(3), zel.screen_with_colours(), zel.display("#{alternate_on}")
//   zel.signal(SIGTERM); zel.send_keys({"C-z"}); zel.wait_stopped(); zel.resume(); zel.resize(100,
//   30);
// After zel ends the pane stays open (on `sleep`), so the screen and the terminal modes it left
// behind can be read; stty_before(), stty_stopped() and stty_after() hold the tty's settings
// around the run. zel runs as a job of a job-control shell, so Ctrl-Z stops it as it would.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The terminal types every real-terminal case runs with: tmux's own and an xterm.
inline const std::vector<std::string> kTerminalTypes = {"tmux-256color", "xterm-256color"};

// The test-name suffix of a terminal type ("xterm-256color" -> "xterm_256color"), for
// INSTANTIATE_TEST_SUITE_P(Terminals, Suite, testing::ValuesIn(kTerminalTypes), terminal_name).
std::string terminal_name(const testing::TestParamInfo<std::string>& info);

// A u8 literal's bytes as a std::string (plain literals are UTF-8 too; "..."_sj is Shift-JIS).
inline std::string utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

struct TmuxOptions {
    std::string term = "tmux-256color";  // TERM inside the pane
    int columns = 80;
    int rows = 25;
    std::string binary = ZEL_BINARY;
    std::string dir;    // working directory; empty: a scratch directory of the session's own
    bool start = true;  // false: call start() after preparing files
    std::vector<std::string> environment;  // extra NAME=value pairs
    // Where standard output goes: a file that standard_output() reads; the terminal itself,
    // as when zel is run by hand; a pipe whose reader has gone (writes raise SIGPIPE); or a
    // device that is always full (writes fail).
    enum class Output { file, terminal, closed_pipe, full } output = Output::file;
    bool errors_to_terminal = false;  // standard error on the terminal, not in stderr()
    std::string redirections;         // more of zel's own, after the others: "2>&-", "<&-" ...

    static TmuxOptions with_term(const std::string& term) {
        TmuxOptions options;
        options.term = term;
        return options;
    }
};

class TmuxSession {
  public:
    // Every wait ends after this many milliseconds unless given another limit.
    static constexpr int kDefaultWaitMs = 10000;

    explicit TmuxSession(std::vector<std::string> arguments, TmuxOptions options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    void start();
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Input.
    void send_keys(const std::vector<std::string>& key_names);
    void send_text(const std::string& text);
    void send_bytes(const std::string& bytes);
    // Keys typed ahead: sent at once, while zel may still be starting and the terminal cooking
    // what comes (the other sends wait until zel holds the terminal).
    void type_ahead(const std::vector<std::string>& key_names);
    // A mouse report followed by a hand's pause, so that the polling loops see it: a press
    // and its release sent at once could both reach the driver before a read of the button.
    void send_mouse_report(const std::string& bytes);
    // Such reports (SGR encoding) at column 10, row 10: a button (0 left, 1 middle, 2 right)
    // going down or up, a click, and the right button held while the left one is clicked
    // `clicks` times.
    void mouse_button(int button, bool down);
    void mouse_click(int button);
    void right_hold(int clicks);
    // Signals zel itself (not the shell around it).
    void signal(int signal_number);
    // After Ctrl-Z: waits until zel is stopped, then brings it back with `fg`.
    testing::AssertionResult wait_stopped(int limit_ms = kDefaultWaitMs) const;
    void resume();
    void resize(int columns, int rows);

    // The pane: rows as text (trailing blanks cut), or with colour sequences.
    std::vector<std::string> screen() const;
    std::string row(int y) const;  // 1-based
    std::string screen_text() const;
    std::string screen_with_colours() const;
    // A tmux format of the pane, e.g. "#{alternate_on} #{cursor_flag} #{mouse_any_flag}".
    std::string display(const std::string& format) const;

    // Waits for `text` on the screen; on time-out the result carries the screen.
    testing::AssertionResult wait_for(const std::string& text, int limit_ms = kDefaultWaitMs) const;
    // Waits for the screen to stop changing for `quiet` (bounded by `limit`).
    testing::AssertionResult wait_quiet(int quiet_ms = 200, int limit_ms = kDefaultWaitMs) const;
    // Waits for zel to end.
    testing::AssertionResult wait_exit(int limit_ms = kDefaultWaitMs);
    bool exited() const;

    // After wait_exit: the shell's $? (128 + n for a death by signal n), standard output and
    // standard error as bytes, the tty settings (stty -g) before and after.
    int status() const;
    std::string standard_output() const;
    std::string standard_error() const;
    std::string stty_before() const;
    std::string stty_after() const;
    std::string stty_stopped() const;  // while stopped by Ctrl-Z
    // zel's process id, 0 when it has not started or has ended.
    pid_t zel_pid() const;

  private:
    // The program the pane started (zel, a caller's script or a shell), 0 before or after it.
    pid_t started_pid() const;
    std::string tmux(std::vector<std::string> arguments) const;
    std::string target() const { return "zel:0.0"; }
    // The shell's redirection of zel's standard output, by options_.output.
    std::string output_redirection(const std::string& control) const;
    // The first input after a start or a resume waits (bounded) until zel holds the terminal:
    // its process group in the foreground and the echo off. Before that the job-control shell
    // has it, and the terminal would echo what is sent.
    void wait_until_zel_holds_terminal();
    bool zel_holds_terminal() const;

    std::vector<std::string> arguments_;
    TmuxOptions options_;
    std::string socket_;
    std::string dir_;
    std::string control_;  // the harness's own files: output, status, tty settings
    bool own_dir_ = false;
    bool started_ = false;
    bool handing_over_ = false;  // started or resumed, and not yet seen holding the terminal
};

// zel started on "menu.dat" holding `menu` (the file's bytes), with `arguments` after the file
// name, once the file is in place.
std::unique_ptr<TmuxSession> start_on_menu(const std::string& menu, TmuxOptions options,
                                           std::vector<std::string> arguments = {});

// How a run ended: its status and what it wrote on standard output.
struct Ending {
    int status;
    std::string out;
};
// Waits (boundedly) for zel to end and tells how.
Ending end_of(TmuxSession& zel);
