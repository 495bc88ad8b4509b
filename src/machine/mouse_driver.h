// The mouse driver stand-in at interrupt 33h: it answers the Microsoft mouse functions from the
// reports a terminal (or a test's script) gives of the physical pointer and buttons.
#pragma once

#include <functional>

#include "machine/mouse_report.h"

// What the driver needs of the console it runs beside, passed in by whoever installs it.
struct MouseDriverHost {
    std::function<int()> screen_rows;  // the vertical range follows the screen's rows
    // Called when function 3 is read over and over with nothing new: waits for input.
    std::function<void()> wait_for_input;
};

// Points interrupt 33h at the driver, in its state after a reset; without it the vector is
// empty (no mouse). The first report after it only tells where the physical pointer is.
void install_mouse_driver(MouseDriverHost host);
// Takes the reports of the physical pointer from the input line (machine/input_queue.h) while it
// is installed: its cell moves the virtual pointer by 8 units a column and a row, presses and
// releases set the buttons, a wheel notch is one step.
void remove_mouse_driver();
