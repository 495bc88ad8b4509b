#include "terminal/render.h"

#include <algorithm>

#include "charset/charset.h"
#include "console/conio.h"

namespace {

constexpr std::uint8_t kBlankColour = 7;

// What the terminal must never be sent from data: C0, DEL, C1 and the Unicode line breaks.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// Two cells that look the same: a blank's foreground colour does not show.
bool same_look(const Cell& a, const Cell& b) {
    // For blanks only the background bits 0x70 count: 0x07 and 0x0F look alike, 0x07 and 0x17 do
    // not.
    if (a.byte != b.byte) return false;
    if (a.colour == b.colour) return true;
    return a.byte == ' ' && (a.colour & 0x70) == (b.colour & 0x70);
}

Glyph single_cell(int column, unsigned char byte, std::uint8_t colour) {
    Glyph glyph{column, 1, std::string(1, kReplacement), colour, false};
    if (byte >= 0x20 && byte < 0x7F) {
        glyph.text[0] = static_cast<char>(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {  // half-width katakana
        std::string text = cp932_char_to_locale(byte);
        if (!text.empty() && locale_width(cp932_to_unicode(byte)) == 1) glyph.text = text;
    }
    return glyph;
}

// A double-byte character in two cells; empty text when it cannot be shown.
Glyph double_cell(int column, unsigned char lead, unsigned char trail, std::uint8_t colour,
                  AmbiguousWidth ambiguous) {
    Glyph glyph{column, 2, std::string(2, kReplacement), colour, false};
    const char32_t c = cp932_to_unicode(lead, trail);
    if (c == 0 || is_control(c)) return glyph;
    std::string text = cp932_char_to_locale(lead, trail);
    if (text.empty()) return glyph;
    switch (locale_width(c)) {
        case 2:
            glyph.text = text;
            break;
        case 1:
            // Narrow in the host's tables: an ambiguous character, drawn as this terminal does.
            glyph.text = ambiguous == AmbiguousWidth::wide ? text : text + " ";
            glyph.resync = true;
            break;
        default:
            break;
    }
    return glyph;
}

// Marks the cells that are the second half of a two-cell glyph.
void continuation_cells(const Cell* row, bool* second) {
    for (int x = 0; x < kScreenColumns; ++x) second[x] = false;
    for (int x = 0; x + 1 < kScreenColumns; ++x) {
        if (is_shift_jis_lead(row[x].byte) && cp932_to_unicode(row[x].byte, row[x + 1].byte) != 0) {
            second[x + 1] = true;
            // Skips the trail byte, which may itself lie in the lead range and would otherwise
            // start a false pair. The pairing must match row_glyphs.
            ++x;
        }
    }
}

}  // namespace

std::vector<Glyph> row_glyphs(const Cell* row, AmbiguousWidth ambiguous) {
    std::vector<Glyph> glyphs;
    for (int x = 0; x < kScreenColumns;) {
        const unsigned char byte = row[x].byte;
        if (is_shift_jis_lead(byte) && x + 1 < kScreenColumns &&
            cp932_to_unicode(byte, row[x + 1].byte) != 0) {
            // The lead cell's colour is used for the whole glyph.
            glyphs.push_back(double_cell(x, byte, row[x + 1].byte, row[x].colour, ambiguous));
            x += 2;
        } else {
            glyphs.push_back(single_cell(x, byte, row[x].colour));
            x += 1;
        }
    }
    return glyphs;
}

void monochrome_row(const Cell* row, int bar_colour, Cell* out) {
    bool tail = true;  // no text of the bar to the right yet, inside this run of bar cells
    for (int x = kScreenColumns - 1; x >= 0; --x) {
        // A mark in the bar differs from it by brightness alone: it shows bold in the reverse.
        const bool bar = (row[x].colour | 0x08) == (bar_colour | 0x08);
        tail = !bar || (tail && row[x].byte == ' ');
        const auto bright = static_cast<std::uint8_t>(row[x].colour & 0x08);
        out[x] = Cell{row[x].byte,
                      static_cast<std::uint8_t>(bar && !tail ? 0x70 | bright : bright | 0x07)};
    }
}

void ScreenRenderer::set_size(int columns, int rows) {
    columns_ = std::clamp(columns, 0, kScreenColumns);
    rows_ = std::clamp(rows, 0, kMaxScreenRows);
}

void ScreenRenderer::forget() {
    for (auto& row : shown_)
        for (auto& cell : row) cell = Cell{' ', kBlankColour};
    // Forces a colour code before the next glyph drawn.
    colour_ = -1;
}

bool ScreenRenderer::shows_ambiguous_width() const {
    const auto drawn_alike = [](const std::vector<Glyph>& a, const std::vector<Glyph>& b) {
        // Laying out the remembered cells both ways finds a glyph whose text depends on the width
        // setting.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Glyph& x, const Glyph& y) {
                              return x.text == y.text && x.resync == y.resync;
                          });
    };
    for (int y = 0; y < rows_ && y < kMaxScreenRows; ++y)
        if (!drawn_alike(row_glyphs(shown_[y], AmbiguousWidth::narrow),
                         row_glyphs(shown_[y], AmbiguousWidth::wide)))
            return true;
    return false;
}

std::string ScreenRenderer::update(const ScreenBuffer& screen) {
    std::string out;
    const int rows = std::min(screen.rows, rows_);
    Cell monochrome[kScreenColumns];
    for (int y = 0; y < rows; ++y) {
        if (!monochrome_) {
            update_row(screen.cells[y], y, out);
            continue;
        }
        // Mapping comes before the comparison, so the remembered cells hold the colours really
        // sent.
        monochrome_row(screen.cells[y], screen.bar_colour, monochrome);
        update_row(monochrome, y, out);
    }
    return out;
}

void ScreenRenderer::update_row(const Cell* now, int y, std::string& out) {
    Cell* shown = shown_[y];
    int first = 0;
    while (first < kScreenColumns && same_look(now[first], shown[first])) ++first;
    if (first == kScreenColumns) return;
    // The scan down needs no lower bound: it stops at `first` at the latest, which is known to
    // differ.
    int last = kScreenColumns - 1;
    while (same_look(now[last], shown[last])) --last;
    // Widen to whole glyphs, of what is shown and of what will be.
    bool now_second[kScreenColumns], shown_second[kScreenColumns];
    // If only the trail byte in column 11 changed, the span must start at column 10. The old row
    // counts too, as overwriting half of a wide character would disturb its other half.
    continuation_cells(now, now_second);
    continuation_cells(shown, shown_second);
    while (first > 0 && (now_second[first] || shown_second[first])) --first;
    while (last + 1 < kScreenColumns && (now_second[last + 1] || shown_second[last + 1])) ++last;

    bool placed = false;
    for (const Glyph& glyph : row_glyphs(now, ambiguous_)) {
        if (glyph.column < first) continue;
        if (glyph.column > last) break;
        const int end = glyph.column + glyph.cells;
        // Glyphs cut off here are not recorded as shown, so they still count as changed at the
        // next update.
        if (end > columns_) break;  // clipped by a narrow terminal
        if (last_cell_scrolls_ && y == rows_ - 1 && end == columns_) break;
        if (!placed) {
            // One cursor move serves a run of glyphs, as each advances the cursor by its own
            // cells.
            out += codes_.move(y, glyph.column);
            placed = true;
        }
        if (glyph.colour != colour_) {
            out += codes_.colour(glyph.colour, colour_);
            colour_ = glyph.colour;
        }
        out += glyph.text;
        // Recorded only once the glyph's bytes are in `out`, for both halves of a wide one.
        for (int k = 0; k < glyph.cells; ++k) shown[glyph.column + k] = now[glyph.column + k];
        if (glyph.resync) placed = false;
    }
}
