#include "screen/column_view.h"

#include <cstdlib>

namespace {

// Room for a mark above and below and one item between them.
constexpr int kRowsForMarks = 3;

ColumnView window_from(int top, int top_row, int items, int window, bool marks) {
    ColumnView view;
    view.first = top;
    view.above = marks && top > 1;
    view.row = top_row + (view.above ? 1 : 0);
    view.last = top + window - (view.above ? 1 : 0) - 1;
    if (view.last >= items) {
        view.last = items;
    } else if (marks) {
        view.below = true;
        --view.last;
    }
    view.end_row = top_row + window;
    return view;
}

}  // namespace

ColumnView column_view(int top_row, int items, int rows_after, int shown_rows, int bar) {
    if (items < 1 || top_row - 1 + items + rows_after <= shown_rows) {
        ColumnView all;
        all.last = items;
        all.row = top_row;
        all.end_row = top_row + (items > 0 ? items : 0);
        return all;
    }
    // The end titles give way first, then the marks.
    int window = shown_rows - (top_row - 1) - rows_after;
    if (window < kRowsForMarks) window = shown_rows - (top_row - 1);
    const bool marks = window >= kRowsForMarks;
    if (window < 1) window = 1;
    ColumnView best = window_from(1, top_row, items, window, marks);
    int best_offset = -1;
    for (int top = 1; top <= items; ++top) {
        const ColumnView view = window_from(top, top_row, items, window, marks);
        if (bar >= view.first && bar <= view.last) {
            // As near the middle as it can be; a window past the one that reaches the last item
            // would leave rows empty.
            const int offset = std::abs((bar - view.first) - (view.last - bar));
            if (best_offset < 0 || offset < best_offset) {
                best = view;
                best_offset = offset;
            }
        }
        if (view.last == items) break;
    }
    return best;
}

int item_on_row(const ColumnView& view, int row) {
    const int k = view.first + (row - view.row);
    return row >= view.row && k <= view.last ? k : 0;
}
