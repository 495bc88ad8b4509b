// Starting the simulated DOS machine: the bare machine, then DOS and the BIOS on it.
#pragma once

// Brings the machine to its state after DOS has started with no drivers: memory cleared, every
// vector empty but DOS's own, the BIOS data area set, no devices but standard input (a
// character device exactly when the real standard input is a terminal), no input method.
void dos_machine_reset();
// Starts the machine unless it has started already; true when it started now.
bool dos_machine_boot();
