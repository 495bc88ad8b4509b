/*
 * Converts between milliseconds and timespec: 1500 ms becomes 1 second and 500000000 nanoseconds.
 */
#include "host/clock.h"

#include <time.h>

std::int64_t monotonic_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void pause_ms(int ms) {
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    ::nanosleep(&pause, nullptr);
}
