#include "screen/menu_draw.h"

// Stand-ins until the drawing lands.
void type_oya() {}
void ko_print(int) {}
void re_print() {}
