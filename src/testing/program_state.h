// The whole program's state in one place: what a run starts from.
#pragma once

// Brings the program back to the state it starts in, whatever ran before: the simulated machine
// (no drivers), the mouse driver and the mouse wrapper's registers and events, the desktop's
// input method (its worker ended), the input method found, the console (detached, an empty
// screen and input line) and the edit commands. The model is the caller's own.
void reset_program_state();
