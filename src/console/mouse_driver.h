// The mouse driver stand-in at interrupt 33h: it answers the Microsoft mouse functions from the
// reports a terminal (or a test's script) gives of the physical pointer and buttons.
#pragma once

struct MouseReport {
    enum class Kind { press, release, motion, wheel_up, wheel_down };
    Kind kind = Kind::motion;
    int column = 1;  // 1-based terminal cell of the pointer
    int row = 1;
    int button = 0;  // press and release: 1 left, 2 right, 4 middle (or several); motion: held
};

// Points interrupt 33h at the driver, in its state after a reset; without it the vector is
// empty (no mouse). The first report after it only tells where the physical pointer is.
void install_mouse_driver();
void remove_mouse_driver();
// Takes one report of the physical pointer: its cell moves the virtual pointer by 8 units a
// column and a row, presses and releases set the buttons, a wheel notch is one step.
void mouse_driver_report(const MouseReport& report);
// The program paused (a delay, a command run): a button change that came meanwhile may be
// taken in at the next read, though the last one was read only briefly.
void mouse_driver_paused();
