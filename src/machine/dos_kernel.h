// DOS itself in the simulated machine: interrupt 21h with direct console input (function 06h,
// over the BIOS keyboard ring) and the Ctrl-Break checking state (function 33h).
#pragma once

// Ctrl-Break checking: 0 off, 1 on. setcbrk returns the value set.
int getcbrk();
int setcbrk(int value);

// Part of dos_machine_reset: DOS at interrupt 21h, Ctrl-Break checking off.
void dos_kernel_reset();
