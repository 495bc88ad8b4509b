// A u8 literal's bytes as a std::string (plain literals are UTF-8 too; "..."_sj is Shift-JIS).
#pragma once

#include <string>

inline std::string utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}
