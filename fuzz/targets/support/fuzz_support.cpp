/*
 * Gives each fuzz input a fresh menu and holds the plain decoders whose answers the loader is
 * compared with. load_scratch_menu writes the input to a file in a directory made once per
 * process, resets the global menu, sets the options and only then runs read_data. A failed setup
 * step or a broken check ends in property_failed, which prints to stderr and aborts.
 */
#include "support/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "charset/text_encoding.h"
#include "menu/model.h"
#include "menu/read_data.h"

namespace {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/zel-fuzz-XXXXXX";
        // mkdtemp replaces the X's inside pattern itself, so the directory's real name is known
        // only after the call.
        if (::mkdtemp(pattern.data()) == nullptr) property_failed("mkdtemp", pattern);
        dir_ = pattern;
    }
    ~ScratchDirectory() {
        // With an error code given, a failed removal is not thrown out of the destructor. An abort
        // skips this destructor and leaves the directory behind.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& path(const char* name) {
        // Only a new name gets its path built. Map nodes do not move, so a reference returned
        // earlier stays valid when more names are added.
        auto [slot, added] = paths_.emplace(name, std::string());
        if (added) slot->second = dir_ + "/" + name;
        return slot->second;
    }

  private:
    std::string dir_;
    std::map<std::string, std::string> paths_;
};

}  // namespace

const std::string& scratch_path(const char* name) {
    static ScratchDirectory directory;
    return directory.path(name);
}

void write_scratch(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) property_failed("opening the scratch file", path);
    // An empty input skips the write, as its data pointer may be null; the open has already left
    // an empty file.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        property_failed("writing the scratch file", path);
    std::fclose(file);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Flushed first, so that text already buffered still reaches the old output.
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    return 0;
}

Menu menu;

bool load_scratch_menu(std::string_view bytes, bool option_l, bool option_k) {
    const std::string& path = scratch_path("menu.dat");
    write_scratch(path, bytes);
    menu = Menu{};
    if (option_l) menu.options.entry_limit = menu.options.list_limit = 30;
    menu.options.no_parent_choice = option_k ? 1 : 0;
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    std::strcpy(menu.content.data_file, path.c_str());
    return read_data(menu.content, menu.options, menu.content.data_file) == DataFile::loaded;
}

void property_failed(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n==== property broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::string escaped(std::string_view bytes) {
    std::string out;
    char hex[8];
    // Unsigned, so that FFh prints as \xFF and not as a sign-extended FFFFFFFF. A backslash
    // becomes \x5C, which keeps it apart from the escapes.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

bool terminated_within(const char* buffer, std::size_t size) {
    return std::memchr(buffer, '\0', size) != nullptr;
}

bool is_valid_utf8(std::string_view bytes, bool& non_ascii) {
    non_ascii = false;
    for (std::size_t k = 0; k < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        const int length = b < 0x80    ? 1
                           : b >= 0xF8 ? 0
                           : b >= 0xF0 ? 4
                           : b >= 0xE0 ? 3
                           : b >= 0xC0 ? 2
                                       : 0;
        if (length == 0 || k + length > bytes.size()) return false;
        // The mask drops the length bits of the first byte: E3 81 82 starts with 3, then becomes
        // C1h and finally 3042h.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int n = 1; n < length; ++n) {
            const auto t = static_cast<unsigned char>(bytes[k + n]);
            if ((t & 0xC0) != 0x80) return false;
            c = c << 6 | (t & 0x3F);
        }
        // The smallest code point for each length, which refuses overlong forms: C0 80 decodes to
        // 0, below 80h.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        non_ascii = non_ascii || length > 1;
        k += static_cast<std::size_t>(length);
    }
    return true;
}

// Mostly UTF-8: valid non-ASCII characters, and a few bytes of none (the longest start of a
// character that the next byte does not continue, or a byte that starts none), each outweighed.
TextEncoding expected_encoding(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    if (bytes.starts_with(kUtf8Bom)) return TextEncoding::utf8;
    int stray = 0;
    int characters = 0;
    for (std::size_t k = 0; k < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if (b < 0x80) {
            ++k;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) length = 2;
        if (b >= 0xE0 && b <= 0xEF) length = 3;
        if (b >= 0xF0 && b <= 0xF4) length = 4;
        // These four first bytes narrow the second byte's range, which keeps out overlong forms,
        // surrogates and code points above 10FFFFh.
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
        std::size_t n = 1;
        while (n < length && k + n < bytes.size() &&
               static_cast<unsigned char>(bytes[k + n]) >= low &&
               static_cast<unsigned char>(bytes[k + n]) <= high) {
            ++n;
            low = 0x80;
            high = 0xBF;
        }
        if (length > 0 && n == length) {
            ++characters;
        } else {
            // E3 81 41 adds two stray bytes, and 41h is then read afresh as ASCII.
            stray += static_cast<int>(n);
        }
        k += n;
    }
    // Without stray bytes a single character is enough; ASCII alone counts as Shift-JIS.
    return characters > 0 && stray <= EncodingDetector::kMaxStrayBytes &&
                   characters >= EncodingDetector::kCharactersPerStrayByte * stray
               ? TextEncoding::utf8
               : TextEncoding::shift_jis;
}

bool same_text_in_utf8(std::string_view bytes, std::string& utf8) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    for (std::size_t start = 0; start < bytes.size();) {
        // The last line may lack a line end, so the search result is capped at the text's size.
        std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        if (end - start >= kLoaderLineSize - 2) return false;
        start = end + 1;
    }
    if (!shift_jis_to_utf8(bytes, utf8)) return false;
    // Text of ASCII alone converts back unchanged but still fails here, since the detector would
    // not call it UTF-8.
    return shift_jis_form(utf8) == bytes && expected_encoding(utf8) == TextEncoding::utf8;
}
