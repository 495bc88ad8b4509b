#include "lineedit/l_e.h"

// Stand-in until the field line editor lands.
char* l_e(char* str) { return str; }
