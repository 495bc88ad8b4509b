// Turns the bytes a terminal sends into what a DOS console gives: key bytes (IBM 0 + scan code,
// the PC-98 control codes, Shift-JIS one byte at a time), Ctrl-C, mouse, focus and cursor
// reports; and keeps the click that focuses the window from the mouse.
// Pure: no terminal, no clock; the caller says when an unfinished sequence has waited too long
// and what time it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/mouse_report.h"

// The reply to a cursor-position request (ESC [ 6 n); 1-based.
struct CursorReport {
    int row = 0;
    int column = 0;
};

// The window lost or got back the focus (ESC [ O, ESC [ I), after `mouse_before` of the mouse
// reports decoded with it.
struct FocusReport {
    bool in = true;
    std::size_t mouse_before = 0;
};

struct TerminalInput {
    std::string keys;  // DOS key bytes in order, as getch gives them
    std::vector<MouseReport> mouse;
    // For each mouse report, how many of the key bytes came before it.
    std::vector<std::size_t> keys_before_mouse;
    void add_mouse(const MouseReport& report) {
        mouse.push_back(report);
        keys_before_mouse.push_back(keys.size());
    }
    std::vector<CursorReport> cursor;
    std::vector<FocusReport> focus;
    bool interrupt = false;  // Ctrl-C was typed: the run ends, whatever else came
};

// How long an unfinished sequence (a lone Esc, half a mouse report, half a UTF-8 character) is
// kept for the rest before it is decided on its own.
inline constexpr int kSequenceTimeoutMs = 50;

// How long after the window got the focus back a button press still counts as the click that
// focused it.
inline constexpr int kFocusClickMs = 300;

// Keeps the click that focuses the window from the program: a press while the window has no
// focus or within kFocusClickMs after it got it back is not passed on, nor is its release.
class FocusGate {
  public:
    void focus(bool in, std::uint64_t now_ms);
    bool passes(const MouseReport& report, std::uint64_t now_ms);

  private:
    bool focused_ = true;
    bool regained_ = false;
    std::uint64_t regained_at_ = 0;
    int held_back_ = 0;  // buttons whose press was not passed on
};

class InputDecoder {
  public:
    // Typed text comes in `text_charset` (an iconv name); UTF-8 when null.
    explicit InputDecoder(const char* text_charset = nullptr) : text_charset_(text_charset) {}

    // Decodes `bytes` after what was kept from before, into `out`. An unfinished sequence at the
    // end is kept, unless `timed_out`: then a lone Esc is the Esc key and the rest is dropped.
    void decode(std::string_view bytes, bool timed_out, TerminalInput& out);
    bool has_partial() const { return !pending_.empty(); }
    // Lets go of every button held, where the pointer was last: for when the terminal stopped
    // reporting (while a command had it) and a release may have gone unseen.
    void release_buttons(TerminalInput& out);

  private:
    // Bytes used from the start of `in`, 0 when the sequence there is unfinished.
    std::size_t decode_escape(std::string_view in, TerminalInput& out);
    std::size_t decode_csi(std::string_view in, TerminalInput& out);
    std::size_t decode_x10_mouse(std::string_view in, TerminalInput& out);
    std::size_t decode_utf8(std::string_view in, TerminalInput& out);
    std::size_t decode_other_charset(std::string_view in, TerminalInput& out);
    void mouse_event(int code, int column, int row, bool release, TerminalInput& out);
    void let_go(int buttons, TerminalInput& out);

    const char* text_charset_;
    std::string pending_;
    int buttons_held_ = 0;  // the normal encoding's release does not say which button
    int last_column_ = 1;
    int last_row_ = 1;
};
