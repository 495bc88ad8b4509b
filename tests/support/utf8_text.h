// UTF-8 text in tests whose plain literals are Shift-JIS.
#pragma once

#include <string>

inline std::string utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}
