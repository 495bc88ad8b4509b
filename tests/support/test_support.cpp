/*
 * Gives tests scratch directories that remove themselves, file reads and writes that keep each
 * byte as it is, and a charset conversion done by calling iconv directly.
 */
#include "support/test_support.h"

#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string make_temp_dir(const std::string& prefix) {
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so `name` ends as
    // the real path.
    std::string name = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed in " + name);
    return name;
}

ScratchDir::ScratchDir() : dir_(make_temp_dir("zel-test")) {}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Owner rights come back first, since a directory without them cannot be emptied; errors go to
    // `ignored` so that the destructor does not throw.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string converted(std::string text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    // Room for three bytes per input byte: half-width B1h becomes EF BD B1.
    std::string out(text.size() * 3, '\0');
    char* in = text.data();
    char* into = out.data();
    std::size_t in_left = text.size(), out_left = out.size();
    iconv(cd, &in, &in_left, &into, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
