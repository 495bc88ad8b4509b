#include "lineedit/l_e.h"

// Stand-ins until the field line editor lands.
char* l_e(char* str) {
    return str;
}
unsigned short jgetch() {
    return 0;
}
