// The field split and join: a line split into fields and joined again splits into the same
// fields, a join never outgrows its buffer, and a refused line leaves the fields alone.
//
// Input: one byte of mode, then bytes. Mode even: the bytes are a line as read from the data
// file (shorter than 1024 bytes). Mode odd: the bytes are fields as the editor may leave them
// (up to 20, each up to 60 bytes of anything but NUL, blanks typed inside included), separated
// by NUL bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lineedit/fields.h"
#include "menu/model.h"
#include "support/fuzz_support.h"

namespace {

std::vector<std::string> fields_of(const FieldRows& ff, int m_l) {
    return std::vector<std::string>(ff, ff + m_l);
}

std::string shown(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& f : fields) out += "[" + escaped(f) + "]";
    return out;
}

// The fields the next split finds in the joined line: field 0 always, later ones unless they
// are one blank (dropped by the join) or empty (their blank runs into the next separator).
std::vector<std::string> kept_by_join(const std::vector<std::string>& fields) {
    std::vector<std::string> kept{fields[0]};
    for (std::size_t k = 1; k < fields.size(); ++k)
        if (fields[k] != " " && !fields[k].empty()) kept.push_back(fields[k]);
    return kept;
}

void check_join(const FieldRows& ff, int m_l) {
    char joined[kJoinedSize];
    int length = join_fields(ff, m_l, joined);
    FUZZ_CHECK(length > 0 && length < kJoinedSize, std::to_string(length));
    FUZZ_CHECK(static_cast<int>(std::strlen(joined)) == length, "NUL inside the joined line");
    FUZZ_CHECK(joined[length - 1] == '\n', escaped(joined));
    FUZZ_CHECK(joined_fits(ff, m_l, length + 1) && !joined_fits(ff, m_l, length), "fits");

    std::vector<std::string> before = fields_of(ff, m_l);
    bool plain = true;  // no blank or line end inside a field: the split gives them back
    for (const std::string& f : before)
        plain = plain && f.find_first_of(" \n") == std::string::npos;
    FieldRows again;
    int count = 0;
    bool split = split_fields(joined, again, count);
    if (plain) {
        FUZZ_CHECK(split, escaped(joined));
        std::vector<std::string> expected = kept_by_join(before);
        FUZZ_CHECK(fields_of(again, count) == expected, shown(before) + " joined '" +
                                                            escaped(joined) + "' split " +
                                                            shown(fields_of(again, count)));
    }
}

void fuzz_line(std::string_view bytes) {
    // A line as fgets gives it: up to its line end, as a C string holds it.
    std::string line(bytes.substr(0, kLoaderLineSize - 1));
    line = line.substr(0, line.find('\n') == std::string::npos ? line.size() : line.find('\n') + 1)
               .c_str();
    FieldRows ff;
    std::memset(ff, 'U', sizeof ff);
    int m_l = -1;
    FieldRows untouched;
    std::memcpy(untouched, ff, sizeof ff);
    if (!split_fields(line.c_str(), ff, m_l)) {
        FUZZ_CHECK(m_l == -1 && std::memcmp(ff, untouched, sizeof ff) == 0, escaped(line));
        return;
    }
    FUZZ_CHECK(m_l >= 1 && m_l <= kFields, std::to_string(m_l));
    for (int k = 0; k < m_l; ++k) {
        FUZZ_CHECK(terminated_within(ff[k], kFieldMaxLength + 1), escaped(line));
        FUZZ_CHECK(std::strpbrk(ff[k], " \n") == nullptr, escaped(ff[k]));
        // Only the first and the last field can be empty: a run of blanks is one separator.
        if (ff[k][0] == '\0') FUZZ_CHECK(k == 0 || k == m_l - 1, escaped(line));
    }
    check_join(ff, m_l);
}

void fuzz_fields(std::string_view bytes) {
    FieldRows ff;
    int m_l = 0;
    while (m_l < kFields) {
        std::size_t end = bytes.find('\0');
        std::string_view field = bytes.substr(0, end).substr(0, kFieldMaxLength);
        std::memcpy(ff[m_l], field.data(), field.size());
        ff[m_l][field.size()] = '\0';
        ++m_l;
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    check_join(ff, m_l);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        fuzz_line(bytes);
    } else {
        fuzz_fields(bytes);
    }
    return 0;
}
