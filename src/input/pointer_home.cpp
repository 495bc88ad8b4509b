/*
 * Places the pointer at twice a step and detects moves: with step 8, home is 16, forward is above
 * 24 and back is below 8.
 */
#include "input/pointer_home.h"

#include "input/mymouse.h"

void put_pointer_home(int step_x, int step_y) {
    set_MouseCursor(static_cast<unsigned>(2 * step_x), static_cast<unsigned>(2 * step_y));
}

bool moved_forward(std::int16_t position, int step) {
    return position > static_cast<std::int16_t>(3 * static_cast<std::int16_t>(step));
}

bool moved_back(std::int16_t position, int step) {
    return position < static_cast<std::int16_t>(step);
}
