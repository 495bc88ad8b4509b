#include <cstdarg>
#include <cstdio>

#include "console/dos_sys.h"

// Stand-ins until the charset conversion lands.
int dos_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vprintf(format, args);
    va_end(args);
    return n;
}
int dos_puts(const char* line) {
    return std::puts(line);
}
