// One table of cases, two encodings: a Shift-JIS data file (as the tests write it, with "..."_sj
// literals) and the same text in UTF-8, with and without a BOM.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "charset/text_encoding.h"
#include "console/conio.h"

enum class FileForm { shift_jis, utf8, utf8_bom };

inline constexpr FileForm kFileForms[] = {FileForm::shift_jis, FileForm::utf8, FileForm::utf8_bom};

inline const char* form_name(FileForm form) {
    switch (form) {
        case FileForm::shift_jis:
            return "Shift-JIS";
        case FileForm::utf8:
            return "UTF-8";
        case FileForm::utf8_bom:
            return "UTF-8 with BOM";
    }
    return "";
}

inline void PrintTo(FileForm form, std::ostream* os) {
    *os << form_name(form);
}

// Shift-JIS text in UTF-8 (the bytes as they are where they are no character).
inline std::string to_utf8(const std::string& shift_jis) {
    std::string out;
    shift_jis_to_utf8(shift_jis, out);
    return out;
}

// The Shift-JIS file in `form`.
inline std::string in_form(const std::string& shift_jis, FileForm form) {
    if (form == FileForm::shift_jis) return shift_jis;
    return (form == FileForm::utf8_bom ? std::string(kUtf8Bom) : std::string()) +
           to_utf8(shift_jis);
}

// Where each character of the Shift-JIS text begins in the file of `form`: offsets there to
// offsets in the Shift-JIS text, the end included.
inline std::map<std::int32_t, std::int32_t> shift_jis_offsets(const std::string& shift_jis,
                                                              FileForm form) {
    std::map<std::int32_t, std::int32_t> offsets;
    std::int32_t at = form == FileForm::utf8_bom ? static_cast<std::int32_t>(kUtf8Bom.size()) : 0;
    for (std::size_t k = 0; k <= shift_jis.size();) {
        offsets[at] = static_cast<std::int32_t>(k);
        if (k == shift_jis.size()) break;
        const std::size_t length = nthctype(shift_jis.c_str(), static_cast<int>(k) + 1) == 2 &&
                                           nthctype(shift_jis.c_str(), static_cast<int>(k)) == 1
                                       ? 2
                                       : 1;
        at += static_cast<std::int32_t>(
            form == FileForm::shift_jis ? length : to_utf8(shift_jis.substr(k, length)).size());
        k += length;
    }
    return offsets;
}
