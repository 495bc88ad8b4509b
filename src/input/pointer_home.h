// The pointer as a motion sensor: put home at twice the steps the options set (mouse_step_x,
// mouse_step_y), then read for a move of more than a step away, with the DOS program's 16-bit
// signed comparisons.
#pragma once

#include <cstdint>

void put_pointer_home(int step_x, int step_y);

// One coordinate read past three steps: moved right or down from home.
bool moved_forward(std::int16_t position, int step);
// Short of one step: moved left or up.
bool moved_back(std::int16_t position, int step);
