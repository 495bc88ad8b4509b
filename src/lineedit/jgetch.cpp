#include "lineedit/l_e.h"

// Stand-in until double-byte key reading lands.
unsigned short jgetch() { return 0; }
