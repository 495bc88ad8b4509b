#include "run/startup.h"

// Stand-in until start-up lands.
void start_up(int, char**) {}
