/*
 * Wraps one iconv descriptor that the first conversion opens. Both conversions reset it to its
 * initial shift state before they start, so a call that failed halfway leaves nothing behind for
 * the next. convert streams its whole input through a small stack buffer, while first_character
 * gives iconv room for a single four-byte character and lets it stop there.
 */
#include "host/text_converter.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

namespace {

// NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's own sentinel for a failed open
const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

}  // namespace

const char* locale_codeset() {
    return nl_langinfo(CODESET);
}

TextConverter::~TextConverter() {
    if (cd_ != kNotOpen) iconv_close(cd_);
}

bool TextConverter::open() {
    // Records the attempt, not its success: after a failed iconv_open the sentinel stays in cd_
    // and no later call tries again.
    if (!opened_) {
        opened_ = true;
        cd_ = iconv_open(to_, from_);
    }
    return cd_ != kNotOpen;
}

bool TextConverter::convert(std::string_view in, std::string& out) {
    out.clear();
    if (!open()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    std::size_t source_left = in.size();
    char buffer[256];
    while (source_left > 0) {
        char* target = buffer;
        std::size_t target_left = sizeof buffer;
        std::size_t done = iconv(cd_, &source, &source_left, &target, &target_left);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        // E2BIG only means the buffer is full, so the loop goes on; after other errors `out` keeps
        // what was converted so far.
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    char* target = buffer;
    std::size_t target_left = sizeof buffer;
    // Without input, iconv writes the closing shift sequence a stateful charset needs.
    if (iconv(cd_, nullptr, nullptr, &target, &target_left) == static_cast<std::size_t>(-1))
        return false;
    out.append(buffer, static_cast<std::size_t>(target - buffer));
    return true;
}

int TextConverter::first_character(std::string_view in, char32_t& code_point) {
    if (!open()) return -1;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    std::size_t source_left = in.size();
    unsigned char target_bytes[4];
    char* target = reinterpret_cast<char*>(target_bytes);
    std::size_t target_left = sizeof target_bytes;
    const std::size_t done = iconv(cd_, &source, &source_left, &target, &target_left);
    const int used = static_cast<int>(in.size() - source_left);
    if (target_left == 0) {
        // Lowest byte first: 42 30 00 00 gives 0x3042.
        code_point = static_cast<char32_t>(target_bytes[0] | target_bytes[1] << 8 |
                                           target_bytes[2] << 16 | target_bytes[3] << 24);
        return used;
    }
    if (done == static_cast<std::size_t>(-1) && errno == EINVAL) return 0;
    return -1;
}
