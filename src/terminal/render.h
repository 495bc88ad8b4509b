// The terminal side of the virtual DOS screen: turns rows of Shift-JIS cells into what the
// terminal is sent, keeping the DOS cell grid, and sends only what changed since last time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/backend.h"

// One thing drawn: a character of one or two cells, in the locale's charset.
struct Glyph {
    int column = 0;  // 0-based first cell
    int cells = 1;
    std::string text;
    std::uint8_t colour = 7;
    // The terminal's width tables may not agree with the grid here: the cursor is put back on
    // the grid before the next glyph.
    bool resync = false;
};

// How wide this terminal draws East Asian ambiguous characters ("★", "○", box drawing).
enum class AmbiguousWidth { narrow = 1, wide = 2 };

// Shown for a byte that is no character, or a control byte that must never reach the terminal.
inline constexpr char kReplacement = '?';

// The glyphs of one row of 80 cells: double-byte characters fill two cells whatever the
// terminal's width tables say, broken bytes and control codes become kReplacement.
std::vector<Glyph> row_glyphs(const Cell* row, AmbiguousWidth ambiguous);

// A row as a terminal without colours shows it: the bar's cells black on white, every other
// cell white, bright kept. The blanks that end a run of the bar's cells are the rest of a
// cleared row, not the bar.
void monochrome_row(const Cell* row, int bar_colour, Cell* out);

// The escape codes of the terminal in use.
struct TerminalCodes {
    std::function<std::string(int row, int column)> move;  // 0-based
    // From one DOS colour attribute to another (-1: what the terminal has is not known).
    std::function<std::string(int colour, int previous)> colour;
};

class ScreenRenderer {
  public:
    explicit ScreenRenderer(TerminalCodes codes) : codes_(std::move(codes)) { forget(); }

    void set_ambiguous_width(AmbiguousWidth width) { ambiguous_ = width; }
    // The terminal's size; what lies outside is not drawn.
    void set_size(int columns, int rows);
    // A terminal without colours shows brightness and the bar only: the bar (the cells of the
    // screen's bar colour) in reverse video, sent as a background colour.
    void set_monochrome(bool monochrome) { monochrome_ = monochrome; }
    // A terminal that scrolls when its last cell is written keeps that cell blank.
    void set_last_cell_scrolls(bool scrolls) { last_cell_scrolls_ = scrolls; }
    // The terminal was cleared (or its contents are unknown and the caller clears it): every
    // cell counts as a blank, the colour and the cursor as unknown.
    void forget();
    // Whether what the terminal shows now holds a character that an ambiguous width changes.
    bool shows_ambiguous_width() const;
    // The bytes that bring the terminal from what it shows to `screen`.
    std::string update(const ScreenBuffer& screen);

  private:
    void update_row(const Cell* now, int y, std::string& out);

    TerminalCodes codes_;
    AmbiguousWidth ambiguous_ = AmbiguousWidth::narrow;
    int columns_ = 80;
    int rows_ = 25;
    Cell shown_[kMaxScreenRows][80];
    bool last_cell_scrolls_ = false;
    bool monochrome_ = false;
    int colour_ = -1;  // the terminal's current colour, -1 unknown
};
