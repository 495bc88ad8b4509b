#include "menu/read_data.h"

// Stand-in until the loader lands.
int read_data(const char*) {
    return -1;
}
