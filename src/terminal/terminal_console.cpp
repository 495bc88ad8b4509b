#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/charset.h"
#include "console/backend.h"
#include "console/dos_sys.h"
#include "terminal/key_decoder.h"
#include "terminal/modes.h"
#include "terminal/render.h"
#include "terminal/terminfo.h"

// In sanitizer_defaults.cpp; named here so that the linker takes that file along.
extern const int sanitizer_defaults_linked;

namespace {

std::uint64_t monotonic_ms() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// DOS counts blue = 1 and red = 4, curses red = 1 and blue = 4.
int curses_colour(int dos) {
    return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2);
}

class TerminalBackend : public ConsoleBackend {
  public:
    TerminalBackend(int fd, Capabilities caps)
        : fd_(fd),
          caps_(std::move(caps)),
          renderer_({[this](int row, int column) { return expand(caps_.move, row, column); },
                     [this](int colour, int previous) { return colour_code(colour, previous); }}),
          decoder_(locale_is_utf8() ? nullptr : locale_charset_name()) {}

    void open() {
        prepare_cp932_char_to_locale();
        std::fflush(stdout);
        terminal_modes::hold_output(STDOUT_FILENO);
        std::fflush(stderr);
        terminal_modes::hold_output(STDERR_FILENO);
        renderer_.set_last_cell_scrolls(caps_.last_cell_scrolls);
        renderer_.set_monochrome(caps_.colours < 8);
        read_size();
        terminal_modes::push(caps_.enter_alternate, caps_.leave_alternate);
        terminal_modes::push(caps_.keypad_on, caps_.keypad_off);
        terminal_modes::push(caps_.hide_cursor, caps_.show_cursor + caps_.cursor_shape_reset);
        // Without an alternate screen the menu would stay under the shell's next lines: it is
        // cleared on the way out, after the attributes are reset.
        if (caps_.enter_alternate.empty()) terminal_modes::push("", caps_.clear);
        terminal_modes::push("", caps_.reset_attributes);
        if (caps_.reports_mouse) {
            // Presses and releases, then drags (1002) for a terminal that does not know
            // any-motion tracking (1003), and the SGR form that knows no column limit.
            terminal_modes::push("\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h",
                                 "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l");
            // Focus reports, so that the click that focuses the window chooses nothing.
            terminal_modes::push("\x1b[?1004h", "\x1b[?1004l");
        }
        // Modes, the width question, the clearing and the first screen go out in one write.
        holding_ = true;
        terminal_modes::enter(held_);
        ask_ambiguous_width();
        clear_all();
    }

    bool reports_mouse() const { return caps_.reports_mouse; }

    // The virtual screen keeps every row the menu draws, whatever the terminal shows of it now:
    // rows that do not fit appear once the terminal grows.
    int rows() override { return kMaxScreenRows; }
    int shown_rows() override { return rows_; }

    void present(const ScreenBuffer& screen) override {
        terminal_modes::keep_settings();
        const bool resized = terminal_modes::take_resized();
        const bool lost = terminal_modes::take_repaint();
        if (resized) read_size();
        if (resized || lost) clear_all();
        std::string out = renderer_.update(screen);
        place_cursor(screen, !out.empty(), out);
        send(out);
        release();
    }

    // Returns once input came in, the time is up, or a resize or a resume needs the screen shown.
    void wait_input(int milliseconds) override {
        release();
        end_on_ending_signal();
        // Stopped and continued: the screen is shown anew before anything waits.
        if (terminal_modes::stop_if_asked()) return;
        int timeout = milliseconds;
        if (decoder_.has_partial()) {
            const auto waited = static_cast<int>(monotonic_ms() - last_input_ms_);
            const int longest = milliseconds == kUntilInput ? kSequenceTimeoutMs : milliseconds;
            timeout = std::clamp(kSequenceTimeoutMs - waited, 0, longest);
        }
        // A signal handled just before poll() has written to the wake-up pipe, so no resize is
        // missed by a wait that has no end.
        pollfd pfd[2] = {{fd_, POLLIN, 0}, {terminal_modes::wake_up_fd(), POLLIN, 0}};
        const int ready = poll(pfd, 2, timeout);
        if (ready > 0 && (pfd[1].revents & POLLIN)) {
            terminal_modes::drain_wake_up();
            end_on_ending_signal();
            if (terminal_modes::stop_if_asked()) return;
            if (!(pfd[0].revents & (POLLIN | POLLHUP | POLLERR))) return;
        }
        TerminalInput input;
        if (ready > 0) {
            char bytes[4096];
            const ssize_t n = read(fd_, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) hang_up();
            if (n > 0) {
                terminal_modes::uncook_typed_ahead(bytes, static_cast<std::size_t>(n));
                last_input_ms_ = monotonic_ms();
                decoder_.decode(std::string_view(bytes, static_cast<std::size_t>(n)), false, input);
            }
        } else if (ready == 0 && decoder_.has_partial() &&
                   monotonic_ms() - last_input_ms_ >= kSequenceTimeoutMs) {
            decoder_.decode({}, true, input);
        }
        take(input);
    }

    void beep() override { send(caps_.ring_bell); }

    // Input that arrives meanwhile is taken in, as the BIOS and the mouse driver would: it waits
    // in line until the program reads it.
    void sleep(unsigned milliseconds) override {
        const std::uint64_t until = monotonic_ms() + milliseconds;
        for (std::uint64_t now = monotonic_ms(); now < until; now = monotonic_ms())
            wait_input(static_cast<int>(until - now));
    }

    std::uint64_t now_ms() override { return monotonic_ms(); }

    int run_command(const char* command) override {
        terminal_modes::leave();
        terminal_modes::set_handed_over(true);
        // As system() does: the interrupt keys belong to the command while it runs.
        struct sigaction ignore, old_interrupt, old_quit;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_interrupt);
        sigaction(SIGQUIT, &ignore, &old_quit);
        int status = -1;
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGINT, SIG_DFL);
            signal(SIGQUIT, SIG_DFL);
            dup2(fd_, STDIN_FILENO);
            dup2(fd_, STDOUT_FILENO);
            dup2(fd_, STDERR_FILENO);
            execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child > 0) {
            // A signal that ends the run ends the wait too: the command keeps the terminal.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR &&
                   !terminal_modes::ending_signal()) {
            }
        }
        sigaction(SIGINT, &old_interrupt, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        terminal_modes::set_handed_over(false);
        end_on_ending_signal();
        terminal_modes::enter();
        // A button let go while the command had the terminal was never reported.
        TerminalInput releases;
        decoder_.release_buttons(releases);
        take(releases);
        read_size();
        clear_all();
        return status;
    }

    [[noreturn]] void end_run(int status) override {
        terminal_modes::give_back_outside();
        terminal_modes::leave();
        std::fflush(stdout);
        std::fflush(stderr);
        terminal_modes::give_back_output();
        terminal_modes::end_by_ending_signal();
        std::exit(status);
    }

  private:
    void send(const std::string& bytes) {
        if (holding_) {
            held_ += bytes;
            return;
        }
        terminal_modes::write_all(fd_, bytes.data(), bytes.size());
    }

    // What was held back for the first screen goes out.
    void release() {
        if (!holding_) return;
        holding_ = false;
        send(held_);
        held_.clear();
    }

    void read_size() {
        winsize size{};
        if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows_ = size.ws_row;
            columns_ = size.ws_col;
        }
        renderer_.set_size(columns_, rows_);
    }

    // The terminal is blanked and everything is drawn again from the cells.
    void clear_all() {
        send(caps_.reset_attributes + caps_.clear);
        renderer_.forget();
        cursor_type_ = -1;
    }

    // Bright colours on a terminal of 8 colours are drawn bold.
    bool drawn_bold(int colour) const { return caps_.colours < 16 && (colour & 0x0F) >= 8; }

    // Only a change that a colour code alone cannot undo (bold, a background going back to the
    // terminal's own) starts from the reset: a cursor step then sends a few bytes per row.
    std::string colour_code(int colour, int previous) {
        const int foreground = colour & 0x0F;
        const int background = (colour >> 4) & 0x07;
        const bool reset = previous < 0 || drawn_bold(previous) ||
                           (background == 0 && ((previous >> 4) & 0x07) != 0);
        std::string code = reset ? caps_.reset_attributes : std::string();
        if (caps_.colours >= 8) {
            if (foreground >= 8 && caps_.colours >= 16) {
                code += expand(caps_.foreground, curses_colour(foreground & 7) + 8);
            } else {
                if (foreground >= 8) code += caps_.bold;
                code += expand(caps_.foreground, curses_colour(foreground & 7));
            }
            // Black stays the terminal's own background.
            if (background != 0) code += expand(caps_.background, curses_colour(background));
        } else {
            // Without colours a background is reverse video, as on a monochrome display.
            if (background != 0) code += caps_.reverse;
            if (foreground >= 8) code += caps_.bold;
        }
        return code;
    }

    void place_cursor(const ScreenBuffer& screen, bool drew, std::string& out) {
        if (screen.cursor_type != cursor_type_) {
            if (screen.cursor_type == 0) {
                out += caps_.hide_cursor;
            } else {
                out += caps_.show_cursor;
                // Blinking as the DOS cursor: 1 a full block, 3 the underline.
                out += expand(caps_.cursor_shape, screen.cursor_type == 1 ? 1 : 3);
            }
        }
        const bool moved = screen.cursor_x != cursor_x_ || screen.cursor_y != cursor_y_;
        if (screen.cursor_type != 0 && (drew || moved || screen.cursor_type != cursor_type_) &&
            screen.cursor_y >= 1 && screen.cursor_y <= std::min(screen.rows, rows_)) {
            out += expand(caps_.move, screen.cursor_y - 1, screen.cursor_x - 1);
        }
        cursor_type_ = screen.cursor_type;
        cursor_x_ = screen.cursor_x;
        cursor_y_ = screen.cursor_y;
    }

    // Draws "★" on the second row (a reply on the first could read as a function key) and asks
    // where the cursor went: one column or two. Nothing waits for the answer: the screen is
    // cleared at once and drawn narrow, and an answer that comes later is taken in with the
    // input (take_width_answer).
    void ask_ambiguous_width() {
        const char32_t star = 0x2605;
        const std::string text = unicode_to_locale(star);
        if (text.empty() || locale_width(star) != 1) return;
        send(expand(caps_.move, 1, 0) + text + "\x1b[6n");
        width_asked_ = true;
    }

    // The first answer to the width question; the screen is drawn again only where it shows a
    // character of ambiguous width.
    void take_width_answer(const std::vector<CursorReport>& answers) {
        if (!width_asked_ || answers.empty()) return;
        width_asked_ = false;
        if (answers.front().column != 3) return;
        const bool changes = renderer_.shows_ambiguous_width();
        renderer_.set_ambiguous_width(AmbiguousWidth::wide);
        if (changes) clear_all();
    }

    // Ctrl-C ends the run as Ctrl-Break ends a DOS program: nothing chosen, the terminal given
    // back, the shell's status for an interrupt. Keys and mouse reports go on in their order.
    void take(TerminalInput& input) {
        if (input.interrupt) end_run(kInterruptStatus);
        take_width_answer(input.cursor);
        const std::uint64_t now = monotonic_ms();
        auto focus = input.focus.begin();
        std::size_t key = 0;
        for (std::size_t k = 0; k <= input.mouse.size(); ++k) {
            const std::size_t keys_before =
                k < input.mouse.size() ? input.keys_before_mouse[k] : input.keys.size();
            for (; key < keys_before; ++key)
                console_key_arrived(static_cast<unsigned char>(input.keys[key]));
            for (; focus != input.focus.end() && focus->mouse_before == k; ++focus)
                focus_gate_.focus(focus->in, now);
            if (k < input.mouse.size() && focus_gate_.passes(input.mouse[k], now))
                console_mouse_report(input.mouse[k]);
        }
    }

    // The terminal is gone: end as a hang-up ends the run.
    [[noreturn]] void hang_up() { end_run(128 + SIGHUP); }

    // A signal from outside that ends the run (a closed window's SIGHUP, SIGTERM, SIGINT) takes
    // the way out of Ctrl-C, with the shell's status for that signal.
    void end_on_ending_signal() {
        if (const int signal_number = terminal_modes::ending_signal()) end_run(128 + signal_number);
    }

    int fd_;
    Capabilities caps_;
    ScreenRenderer renderer_;
    InputDecoder decoder_;
    FocusGate focus_gate_;
    bool width_asked_ = false;
    bool holding_ = false;
    std::string held_;
    std::uint64_t last_input_ms_ = 0;
    int rows_ = 25;
    int columns_ = 80;
    int cursor_type_ = -1;
    int cursor_x_ = 0;
    int cursor_y_ = 0;
};

}  // namespace

namespace {

TerminalBackend* backend = nullptr;

// Whether the terminal at `fd` can show the menu, its modes taken when it can; the first reason
// it cannot otherwise.
TerminalOpening take_terminal(int fd, const Capabilities& caps) {
    if (!isatty(fd)) return TerminalOpening::no_terminal;
    if (!caps.described) return TerminalOpening::no_description;
    if (!caps.places_cursor) return TerminalOpening::no_cursor_addressing;
    if (!terminal_modes::take(fd)) return TerminalOpening::no_terminal;
    return TerminalOpening::opened;
}

}  // namespace

bool terminal_reports_mouse() {
    return backend && backend->reports_mouse();
}

TerminalOpening open_terminal_console() {
    if (backend) return TerminalOpening::opened;
    if (!sanitizer_defaults_linked) return TerminalOpening::no_terminal;
    locale_is_utf8();  // sets the locale
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return TerminalOpening::no_terminal;
    Capabilities caps = load_capabilities(fd);
    const TerminalOpening opening = take_terminal(fd, caps);
    if (opening != TerminalOpening::opened) {
        close(fd);
        return opening;
    }
    backend = new TerminalBackend(fd, std::move(caps));
    backend->open();
    set_console_backend(backend);
    return TerminalOpening::opened;
}
