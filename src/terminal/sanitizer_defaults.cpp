// Defaults for the sanitizer build, linked in with the terminal backend.
#include "terminal/address_sanitizer.h"

// A static library member is linked only for a symbol someone needs; the sanitizer's runtime
// does not count. The terminal backend names this one, so the defaults come along with it.
extern const int sanitizer_defaults_linked = 1;

#if defined(ZEL_ADDRESS_SANITIZER)

// The terminfo layer keeps what it loaded until the process ends, on purpose; a leak report at
// exit would turn zel's exit status, which is its result, into the sanitizer's.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

#endif
