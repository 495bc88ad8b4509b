#include "input/press_cell.h"

#include <cstdint>

#include "input/mymouse.h"

namespace {

TextCell cell_of(std::uint16_t x, std::uint16_t y) {
    return TextCell{static_cast<int>(x / kUnitsPerCell) + 1,
                    static_cast<int>(y / kUnitsPerCell) + 1};
}

}  // namespace

// One call reads the count and the place together: each call starts the count again.
std::optional<TextCell> last_press_cell(char button) {
    REGPACK& reg = mouse_state().reg;
    reg.r_ax = 5;
    reg.r_bx = button == 1 ? 0 : button == 2 ? 1 : 2;  // the driver numbers its buttons
    call_Mouse();
    if (reg.r_bx == 0 || static_cast<std::int16_t>(reg.r_cx) < 0) return std::nullopt;
    return cell_of(reg.r_cx, reg.r_dx);
}

// Without a driver the registers come back as they went: BX 0, nothing moved.
std::optional<TextCell> pointer_cell_moved() {
    REGPACK& reg = mouse_state().reg;
    reg.r_ax = kPointerCellFunction;
    reg.r_bx = 0;
    call_Mouse();
    if (reg.r_bx == 0) return std::nullopt;
    return cell_of(reg.r_cx, reg.r_dx);
}
