// The selection loop: keys of both keyboard families, typed numbers, mouse motion and gestures.
#pragma once

int do_loop();
void uplevel();
void downlevel();
int input_no(int c);
