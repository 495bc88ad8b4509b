// The rest of the mouse library's set, complete as the DOS program had it: nothing in zel calls
// these, only their tests.
#pragma once

#include "input/mymouse.h"

boolean button_Pressed();
unsigned lastX_Press(char button);
unsigned lastY_Press(char button);
unsigned button_Presses(char button);
void mouse_Box(unsigned left, unsigned top, unsigned right, unsigned bottom);
void software_TextCursol(unsigned screen_Mask, unsigned cursor_Mask);
void set_EventHandler(unsigned mask, FarAddress handler);
unsigned Software_Reset(unsigned* Button_numbers);
void swap(unsigned* a, unsigned* b);
