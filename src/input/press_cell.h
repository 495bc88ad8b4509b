// Where a button was pressed, as the text cell the mouse driver recorded for it.
#pragma once

#include <optional>

struct TextCell {
    int column;  // 1-based, as gotoxy counts
    int row;
};

// The cell of the last press of the button of mask `button` (1 left, 2 right, 4 middle, as
// get_Button takes them) since the last ask, from the driver's press record (function 5, 8
// units a cell); nothing when there was none, or its cell is not known.
std::optional<TextCell> last_press_cell(char button);

// The cell the physical pointer has moved to since the last ask, where the terminal reports the
// pointer wherever it goes; nothing when it has not moved, or its cell is not known.
std::optional<TextCell> pointer_cell_moved();
