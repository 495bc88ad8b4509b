#include "input/press_cell.h"

#include "input/mymouse.h"

// One call reads the count and the place together: each call starts the count again.
std::optional<TextCell> last_press_cell(char button) {
    reg.r_ax = 5;
    reg.r_bx = button == 1 ? 0 : button == 2 ? 1 : 2;  // the driver numbers its buttons
    call_Mouse();
    if (reg.r_bx == 0) return std::nullopt;
    return TextCell{static_cast<int>(reg.r_cx / kUnitsPerCell) + 1,
                    static_cast<int>(reg.r_dx / kUnitsPerCell) + 1};
}
