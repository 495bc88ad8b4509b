// The dictionary check: any bytes are checked without a fault, and what it passes C/Migemo
// opens and answers a query on without one.
//
// Input: one byte of form (even: the dictionary, odd: a conversion table beside a dictionary
// that passes), then the file's bytes.
#include <migemo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "search/dictionary_check.h"
#include "support/fuzz_support.h"

namespace {

const std::string& dictionary_dir() {
    static const std::string dir = [] {
        const std::string path = scratch_path("dictionary");
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

// C/Migemo opened on what the check passed, and asked once: a fault here is a finding.
void open_and_ask(const std::string& path) {
    migemo* opened = migemo_open(path.c_str());
    if (opened == nullptr) return;
    if (migemo_is_enable(opened)) {
        unsigned char* regex = migemo_query(opened, reinterpret_cast<const unsigned char*>("ka"));
        if (regex != nullptr) migemo_release(opened, regex);
    }
    migemo_close(opened);
}

}  // namespace

// C/Migemo keeps a few bytes of some tables for good (zel opens one dictionary a run): its own
// leaks are not findings of the check.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libmigemo.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool table = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string dictionary = dictionary_dir() + "/migemo-dict";
    const std::string roma = dictionary_dir() + "/roma2hira.dat";
    std::filesystem::remove(roma);
    write_scratch(dictionary, table ? std::string_view("ka\t\xe3\x81\x8b\n") : bytes);
    if (table) write_scratch(roma, bytes);
    const bool text_usable =
        dictionary_text_usable(bytes, table ? DictionaryForm::table : DictionaryForm::words);
    const bool usable = migemo_dictionary_usable(dictionary);
    FUZZ_CHECK(usable == text_usable, escaped(bytes));
    if (usable) open_and_ask(dictionary);
    return 0;
}
