// What a terminal (or a test's script) reports of the physical pointer and buttons: the input the
// mouse driver stand-in takes.
#pragma once

struct MouseReport {
    enum class Kind { press, release, motion, wheel_up, wheel_down };
    Kind kind = Kind::motion;
    int column = 1;  // 1-based terminal cell of the pointer
    int row = 1;
    int button = 0;  // press and release: 1 left, 2 right, 4 middle (or several); motion: held
    // Whether the cell is where the pointer is, as a terminal reports it; false for a device that
    // tells its motion alone, whose cells count only by how far apart they are.
    bool points = true;
};
