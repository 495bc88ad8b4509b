#include "support/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/zel-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) property_failed("mkdtemp", pattern);
        dir_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& path(const char* name) {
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
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        property_failed("writing the scratch file", path);
    std::fclose(file);
}

void silence_standard_output() {
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

void property_failed(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n==== property broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::string escaped(std::string_view bytes) {
    std::string out;
    char hex[8];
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
