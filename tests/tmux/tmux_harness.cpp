/*
 * Drives a program inside a private tmux server and reports back what it showed, wrote and
 * returned. start() hands tmux a shell script that runs the program as a job and leaves marker and
 * result files in control_; later calls either run a short-lived tmux client or look at those
 * files and at /proc. Input sent after a start or a resume first passes through
 * wait_until_zel_holds_terminal(), except through type_ahead(). The wait functions poll until a
 * condition holds or their limit passes. Working files have to be in place before start(),
 * resume() belongs after wait_stopped(), and status() has a real value once exited() is true.
 */
#include "tmux/tmux_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/test_support.h"

namespace {

// Test programs are built with a Shift-JIS execution charset, which <chrono> cannot take.
constexpr int kPollStepMs = 20;
// A tmux client that has not answered by then is stuck; the test goes on without its answer.
constexpr int kClientLimitMs = 10000;

// Monotonic time, so a change of the wall clock cannot stretch or cut short a deadline. 12 s and
// 345678901 ns give 12345.
long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

void sleep_ms(int milliseconds) {
    timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A signal interrupts nanosleep, which then stores the time left in t, so the loop sleeps on
    // for the remainder instead of returning early.
    while (nanosleep(&t, &t) != 0) {
    }
}

// A file that cannot be opened reads as an empty string. status(), started_pid() and zel_pid()
// depend on this to treat an absent file as "nothing yet".
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and the quoting reopened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Runs a program, returns its standard output; bounded by kClientLimit.
std::string run_capture(const std::vector<std::string>& argv) {
    int pipe_fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the executed program. A failure here
    // or in fork() yields an empty string, which callers cannot tell from a program that printed
    // nothing.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    pid_t child = fork();
    if (child < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return {};
    }
    if (child == 0) {
        // The copy made by dup2 does not carry close-on-exec, so standard output survives execvp
        // while the original descriptor goes away.
        dup2(pipe_fds[1], STDOUT_FILENO);
        int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            dup2(null_fd, STDIN_FILENO);
            dup2(null_fd, STDERR_FILENO);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached when execvp fails. _exit skips the exit handlers and stdio flushing that the
        // child inherited from the test process.
        _exit(127);
    }
    // While the parent held a write end of its own, read() would never report end of file.
    close(pipe_fds[1]);
    std::string output;
    const long long deadline = now_ms() + kClientLimitMs;
    for (;;) {
        const long long left = deadline - now_ms();
        if (left <= 0) {
            kill(child, SIGKILL);
            break;
        }
        pollfd pfd{pipe_fds[0], POLLIN, 0};
        // Zero is a time-out and a negative value an error such as an interrupting signal. Both go
        // back to the deadline check, which decides whether to wait again or to kill the client.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(pipe_fds[0], chunk, sizeof chunk);
        if (n <= 0) break;
        output.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int status;
    // Reaps the child so that no zombie remains. Its exit status is not passed on; callers get the
    // output gathered so far, even after a kill.
    waitpid(child, &status, 0);
    return output;
}

// The process id separates test programs running in parallel, the counter separates sessions
// within one program, so no two live sessions share a tmux server.
std::string unique_socket() {
    static std::atomic<int> counter{0};
    return "zeltest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::string hex_byte(unsigned char b) {
    // Two digits and the terminating null: 0x1b becomes "1b", 5 becomes "05".
    char text[3];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

// Each row ends in a newline, so a search in the joined text can match across rows, as "a\nb" does
// when one row ends in a and the next begins with b.
std::string join_screen(const std::vector<std::string>& rows) {
    std::string all;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        all += rows[y];
        all += '\n';
    }
    return all;
}

}  // namespace

std::string terminal_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    // GoogleTest accepts only letters, digits and underscores in parameterised test names.
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

TmuxSession::TmuxSession(std::vector<std::string> arguments, TmuxOptions options)
    : arguments_(std::move(arguments)), options_(std::move(options)), socket_(unique_socket()) {
    control_ = make_temp_dir("zel-tmux");
    if (options_.dir.empty()) {
        dir_ = make_temp_dir("zel-term");
        own_dir_ = true;
    } else {
        dir_ = options_.dir;
    }
    // Has to come last: the script that start() builds contains both directory paths.
    if (options_.start) start();
}

TmuxSession::~TmuxSession() {
    // Taken before kill-server, because zel_pid() asks the tmux server for the pane's process.
    pid_t pid = started_ ? zel_pid() : 0;
    if (started_) tmux({"kill-server"});
    // A zel that outlived its terminal would be a fault of its own; do not leave it behind.
    if (pid > 0) {
        // Signal 0 only tests whether the process exists. It gets about a second (50 steps of 20
        // ms) to end by itself before SIGKILL.
        for (int k = 0; k < 50 && kill(pid, 0) == 0; ++k) sleep_ms(kPollStepMs);
        kill(pid, SIGKILL);
    }
    // The error_code overloads keep a failed removal from throwing out of the destructor. A
    // directory given by the caller is left in place.
    std::error_code ignored;
    std::filesystem::remove_all(control_, ignored);
    if (own_dir_) std::filesystem::remove_all(dir_, ignored);
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
    // -L picks this session's own server, and -f /dev/null keeps the user's tmux configuration
    // from changing what tests see.
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_capture(argv);
}

void TmuxSession::start() {
    // A second call does nothing, so the session runs its program once.
    if (started_) return;
    started_ = true;
    handing_over_ = true;
    // zel's texts in Japanese unless a test names another language (LANGUAGE=).
    std::string exports = "export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=ja";
    for (const auto& pair : options_.environment) exports += " " + shell_quote(pair);
    // The pane outlives zel (on `sleep`) so that what it left on the terminal can be read.
    // A job-control shell around zel, as a user's is: zel runs as a foreground job of its own,
    // so that Ctrl-Z stops it (a process group without one would ignore the stop). The shell
    // outlives a Ctrl-C meant for zel (a trap, unlike an ignored signal, is not inherited),
    // notes a stop and brings zel back when the test asks, and writes down the status.
    const std::string c = shell_quote(control_);
    // A FIFO opened for writing on fd 5 while fd 6 read it, then left without a reader.
    const std::string closed_pipe =
        options_.output == TmuxOptions::Output::closed_pipe
            ? "mkfifo " + c + "/closed && exec 6<>" + c + "/closed 5>" + c + "/closed 6<&-; "
            : "";
    // $0 is the binary and "$@" its arguments, passed after the script, so they need no quoting.
    // fg returns when the job stops or ends; kill -0 tells which, as it succeeds for a stopped
    // job. The order of the files matters: stty_stopped is written before the stopped marker, and
    // stty_after before status.part is renamed to status. Whoever sees a marker can therefore read
    // the settings that go with it, and never a half-written status.
    std::string script =
        "trap : INT QUIT; cd " + shell_quote(dir_) + " || exit 1; " + exports + "; stty -g >" + c +
        "/stty_before 2>/dev/null; " + closed_pipe + "set -m; \"$0\" \"$@\" " +
        output_redirection(c) + (options_.errors_to_terminal ? "" : "2>" + c + "/stderr") + " " +
        options_.redirections + " & pid=$!; fg %1 >/dev/null; st=$?; " +
        "while kill -0 $pid 2>/dev/null; do stty -g >" + c + "/stty_stopped 2>/dev/null; touch " +
        c + "/stopped; until [ -e " + c + "/resume ]; do sleep 0.02; done; rm -f " + c +
        "/resume " + c + "/stopped; fg %1 >/dev/null; st=$?; done; echo $st >" + c +
        "/status.part; stty -g >" + c + "/stty_after 2>/dev/null; mv " + c + "/status.part " + c +
        "/status; exec sleep 100000";
    // One client call carries the whole sequence, so the terminal type is set before the pane's
    // process starts and picks up TERM. With the status line off, the pane keeps all the requested
    // rows.
    std::vector<std::string> command = {"start-server",
                                        ";",
                                        "set-option",
                                        "-g",
                                        "default-terminal",
                                        options_.term,
                                        ";",
                                        "set-option",
                                        "-g",
                                        "status",
                                        "off",
                                        ";",
                                        "new-session",
                                        "-d",
                                        "-s",
                                        "zel",
                                        "-x",
                                        std::to_string(options_.columns),
                                        "-y",
                                        std::to_string(options_.rows),
                                        "--",
                                        "/bin/sh",
                                        "-c",
                                        script,
                                        options_.binary};
    command.insert(command.end(), arguments_.begin(), arguments_.end());
    tmux(command);
}

bool TmuxSession::zel_holds_terminal() const {
    // Before a shell under test starts zel, the shell is what reads the keys. zel started by
    // the pane itself is waited for: until it runs, its job is a shell that has not yet
    // become zel.
    pid_t pid = zel_pid();
    // When the binary is some other program, such as a shell or script, whatever the pane started
    // counts as the holder until zel itself is found.
    std::error_code error;
    if (pid <= 0 && std::filesystem::canonical(options_.binary, error) !=
                        std::filesystem::canonical(ZEL_BINARY, error))
        pid = started_pid();
    if (pid <= 0) return false;
    // Fields after the command's ")": state, ppid, pgrp, session, tty, tpgid.
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    // The command name stands in parentheses and may itself contain spaces or ")", so the fields
    // are counted from the last one.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) return false;
    std::istringstream fields(stat.substr(end + 1));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0, tty = 0, tpgid = 0;
    fields >> state >> ppid >> pgrp >> session >> tty >> tpgid;
    // A stopped process cannot read keys, and a process group other than the terminal's foreground
    // group (tpgid) does not receive them.
    if (state == "T" || pgrp != tpgid) return false;
    // O_NOCTTY keeps the pane's terminal from becoming the controlling terminal of the test
    // process.
    const int fd =
        open(display("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios modes{};
    const bool raw = tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ECHO) == 0;
    close(fd);
    return raw;
}

void TmuxSession::wait_until_zel_holds_terminal() {
    if (!handing_over_) return;
    // Cleared before the wait, so a program that never turns the echo off costs one time-out
    // rather than one per input. The input is sent in either case.
    handing_over_ = false;
    const long long deadline = now_ms() + kDefaultWaitMs;
    while (!zel_holds_terminal() && !exited() && now_ms() < deadline) sleep_ms(5);
}

void TmuxSession::send_keys(const std::vector<std::string>& key_names) {
    wait_until_zel_holds_terminal();
    type_ahead(key_names);
}

void TmuxSession::type_ahead(const std::vector<std::string>& key_names) {
    std::vector<std::string> command = {"send-keys", "-t", target()};
    command.insert(command.end(), key_names.begin(), key_names.end());
    tmux(command);
}

// The trailing space separates the redirection from the next piece of the script. Descriptor 5 is
// the FIFO's write end that start() opens for closed_pipe.
std::string TmuxSession::output_redirection(const std::string& control) const {
    switch (options_.output) {
        case TmuxOptions::Output::terminal:
            return "";
        case TmuxOptions::Output::closed_pipe:
            return ">&5 ";
        case TmuxOptions::Output::full:
            return ">/dev/full ";
        case TmuxOptions::Output::file:
            break;
    }
    return ">" + control + "/stdout ";
}

// -l makes tmux take the text literally: "Enter" arrives as five letters, not as the key.
void TmuxSession::send_text(const std::string& text) {
    wait_until_zel_holds_terminal();
    // "--" ends the flags: text that begins with "-" is still text.
    tmux({"send-keys", "-t", target(), "-l", "--", text});
}

void TmuxSession::send_bytes(const std::string& bytes) {
    wait_until_zel_holds_terminal();
    std::vector<std::string> command = {"send-keys", "-t", target(), "-H"};
    // -H takes one hexadecimal word per byte, so "\x1b[" is sent as 1b 5b. Reading through
    // unsigned char keeps bytes from 0x80 up from turning negative.
    for (unsigned char b : bytes) command.push_back(hex_byte(b));
    tmux(command);
}

void TmuxSession::send_mouse_report(const std::string& bytes) {
    send_bytes(bytes);
    usleep(80 * 1000);
}

// The final letter tells press from release: mouse_button(2, true) sends ESC [<2;10;10M, and with
// false the same ending in m.
void TmuxSession::mouse_button(int button, bool down) {
    send_mouse_report("\x1b[<" + std::to_string(button) + ";10;10" + (down ? "M" : "m"));
}

void TmuxSession::mouse_click(int button) {
    mouse_button(button, true);
    mouse_button(button, false);
}

// right_hold(2) sends six reports: right down, two left clicks of two reports each, right up. With
// 80 ms after each it takes at least 480 ms.
void TmuxSession::right_hold(int clicks) {
    mouse_button(2, true);
    for (int k = 0; k < clicks; ++k) mouse_click(0);
    mouse_button(2, false);
}

// The process is looked up anew at each call, and nothing is sent when none is found.
void TmuxSession::signal(int signal_number) {
    pid_t pid = zel_pid();
    if (pid > 0) kill(pid, signal_number);
}

void TmuxSession::resume() {
    // The script polls for this file, then removes it together with the stopped marker and runs
    // fg. Created before a stop, it would end that stop at once, so call wait_stopped() first.
    std::ofstream(control_ + "/resume").put('\n');
    handing_over_ = true;
}

testing::AssertionResult TmuxSession::wait_stopped(int limit_ms) const {
    const long long deadline = now_ms() + limit_ms;
    do {
        if (std::filesystem::exists(control_ + "/stopped")) return testing::AssertionSuccess();
        sleep_ms(kPollStepMs);
    } while (now_ms() < deadline);
    return testing::AssertionFailure()
           << "zel was not stopped within " << limit_ms << " ms; the screen:\n"
           << screen_text();
}

void TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-t", target(), "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
}

std::vector<std::string> TmuxSession::screen() const {
    std::vector<std::string> rows;
    std::istringstream in(tmux({"capture-pane", "-p", "-t", target()}));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

std::string TmuxSession::row(int y) const {
    auto rows = screen();
    // A row outside the screen reads as empty, the same as a blank one.
    if (y < 1 || y > static_cast<int>(rows.size())) return {};
    return rows[static_cast<std::size_t>(y - 1)];
}

std::string TmuxSession::screen_text() const {
    return join_screen(screen());
}

std::string TmuxSession::screen_with_colours() const {
    return tmux({"capture-pane", "-p", "-e", "-t", target()});
}

std::string TmuxSession::display(const std::string& format) const {
    std::string text = tmux({"display-message", "-p", "-t", target(), format});
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The screen is checked at least once, even with a limit of 0. A failure shows the very text that
// was searched last, not a newer capture.
testing::AssertionResult TmuxSession::wait_for(const std::string& text, int limit_ms) const {
    const long long deadline = now_ms() + limit_ms;
    std::string shown;
    do {
        shown = screen_text();
        if (shown.find(text) != std::string::npos) return testing::AssertionSuccess();
        sleep_ms(kPollStepMs);
    } while (now_ms() < deadline);
    return testing::AssertionFailure()
           << "\"" << text << "\" did not appear within " << limit_ms << " ms; the screen:\n"
           << shown;
}

testing::AssertionResult TmuxSession::wait_quiet(int quiet_ms, int limit_ms) const {
    const long long deadline = now_ms() + limit_ms;
    // Compared with its colour sequences, so a change of colour alone restarts the quiet period. A
    // cursor that only moves is not noticed.
    std::string last = screen_with_colours();
    long long still_since = now_ms();
    while (now_ms() < deadline) {
        sleep_ms(kPollStepMs);
        std::string now = screen_with_colours();
        if (now != last) {
            last = now;
            still_since = now_ms();
        } else if (now_ms() - still_since >= quiet_ms) {
            return testing::AssertionSuccess();
        }
    }
    return testing::AssertionFailure() << "the screen kept changing for " << limit_ms << " ms:\n"
                                       << screen_text();
}

bool TmuxSession::exited() const {
    // The script creates this file by renaming a finished one, so its existence means that the
    // status is complete.
    return std::filesystem::exists(control_ + "/status");
}

testing::AssertionResult TmuxSession::wait_exit(int limit_ms) {
    const long long deadline = now_ms() + limit_ms;
    do {
        if (exited()) return testing::AssertionSuccess();
        sleep_ms(kPollStepMs);
    } while (now_ms() < deadline);
    return testing::AssertionFailure()
           << "zel did not end within " << limit_ms << " ms; the screen:\n"
           << screen_text();
}

int TmuxSession::status() const {
    std::string text = slurp(control_ + "/status");
    // -1 stands for a run that has not ended, which no shell status can be.
    if (text.empty()) return -1;
    return std::atoi(text.c_str());
}

// Filled only with Output::file; for the other kinds of output there is no such file and the
// result is empty.
std::string TmuxSession::standard_output() const {
    return slurp(control_ + "/stdout");
}

std::string TmuxSession::standard_error() const {
    return slurp(control_ + "/stderr");
}

std::string TmuxSession::stty_before() const {
    return slurp(control_ + "/stty_before");
}

std::string TmuxSession::stty_stopped() const {
    return slurp(control_ + "/stty_stopped");
}

std::string TmuxSession::stty_after() const {
    return slurp(control_ + "/stty_after");
}

pid_t TmuxSession::started_pid() const {
    const std::string shell = display("#{pane_pid}");
    if (shell.empty()) return 0;
    // The kernel lists the children of the pane's shell here, and the first one is taken. After
    // the run the shell has become sleep, which has no children, so the result is 0.
    std::istringstream children(slurp("/proc/" + shell + "/task/" + shell + "/children"));
    std::string child;
    return children >> child ? static_cast<pid_t>(std::atoi(child.c_str())) : 0;
}

pid_t TmuxSession::zel_pid() const {
    std::string shell = display("#{pane_pid}");
    if (shell.empty()) return 0;
    std::error_code error;
    // /proc/<pid>/exe gives a resolved path, so both candidates are made canonical before they are
    // compared with it.
    auto binary = std::filesystem::canonical(options_.binary, error);
    auto zel = std::filesystem::canonical(ZEL_BINARY, error);
    // The binary the pane started, or zel itself where a caller's script runs it as a child.
    std::vector<std::string> parents = {shell};
    // Searches breadth first through three generations: the shell's children, their children, and
    // theirs. This finds zel inside a caller's script, and the nearest match wins.
    for (int depth = 0; depth < 3 && !parents.empty(); ++depth) {
        std::vector<std::string> next;
        for (const std::string& parent : parents) {
            std::istringstream children(slurp("/proc/" + parent + "/task/" + parent + "/children"));
            for (std::string child; children >> child;) {
                auto exe = std::filesystem::read_symlink("/proc/" + child + "/exe", error);
                // A child may end between the listing and this read. The error check then keeps
                // the empty path from being compared at all.
                if (!error && (exe == binary || exe == zel))
                    return static_cast<pid_t>(std::atoi(child.c_str()));
                next.push_back(child);
            }
        }
        parents = std::move(next);
    }
    return 0;
}

std::unique_ptr<TmuxSession> start_on_menu(const std::string& menu, TmuxOptions options,
                                           std::vector<std::string> arguments) {
    // Overrides the caller's choice, because the menu has to be written into the session's
    // directory before zel opens it. The relative name works since the script changes to that
    // directory first.
    options.start = false;
    arguments.insert(arguments.begin(), "menu.dat");
    auto zel = std::make_unique<TmuxSession>(std::move(arguments), std::move(options));
    write_file(zel->path("menu.dat"), menu);
    zel->start();
    return zel;
}

Ending end_of(TmuxSession& zel) {
    // A non-fatal check: after a time-out the test is marked as failed, but the caller still gets
    // an Ending, with status -1 if no status has been written.
    EXPECT_TRUE(zel.wait_exit());
    return {zel.status(), zel.standard_output()};
}
