#include "output/out_s.h"

// Stand-ins until the output lands.
void out_s(const char*, int, int, char*) {}
int exc(int) {
    return 1;
}
