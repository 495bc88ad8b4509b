// ZEL_ADDRESS_SANITIZER: set when this build runs under AddressSanitizer, by gcc's or clang's sign.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ADDRESS_SANITIZER 1
#endif
#endif
