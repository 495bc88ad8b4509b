// The whole program's state in one place: what a run starts from.
#pragma once

// Brings the program back to the state it starts in, whatever ran before: the simulated machine
// (no drivers), the mouse driver and the mouse wrapper's registers and events, the desktop's
// input method (its worker ended), the input method found, the console (detached, an empty
// screen and input line), the model and the edit commands.
void reset_program_state();
