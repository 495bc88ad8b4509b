// Which items of a menu column are drawn when the terminal has fewer rows than the column needs:
// a window that holds the bar's item, with a mark on its first or last row where items are hidden.
#pragma once

struct ColumnView {
    int first = 1;  // the first item drawn, on row `row`, the others one a row below it
    int last = 0;
    int row = 1;
    bool above = false;  // items hidden above: the mark on the row over `first`
    bool below = false;  // and below: the mark on the row under `last`
    int end_row = 1;     // the row after the window, where the end titles begin
    bool scrolls() const { return above || below; }
};

// The window of a column whose `items` start on `top_row`, with `rows_after` rows of end titles
// behind them, on a screen that shows `shown_rows` rows: every item when they fit, else as many
// as fit with the bar's item `bar` as near their middle as the ends allow.
ColumnView column_view(int top_row, int items, int rows_after, int shown_rows, int bar);

// The item drawn on `row`, 0 for none (a mark, a title, a row outside the window).
int item_on_row(const ColumnView& view, int row);
