#include "input/mymouse.h"

// Stand-in until the mouse wrapper lands.
REGPACK reg;
