#include "search/romaji.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <migemo.h>
#include <pcre2.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "console/message_writer.h"
#include "console/translation.h"
#include "host/file.h"
#include "host/shared_library.h"
#include "search/dictionary_check.h"

// The functions of C/Migemo and PCRE2 the readings use, found in the libraries when the search
// first asks for them: a run without a search maps neither.
struct RomajiFunctions {
    decltype(&migemo_open) open = nullptr;
    decltype(&migemo_close) close = nullptr;
    decltype(&migemo_is_enable) is_enable = nullptr;
    decltype(&migemo_set_operator) set_operator = nullptr;
    decltype(&migemo_query) query = nullptr;
    decltype(&migemo_release) release = nullptr;
    decltype(&pcre2_compile) compile = nullptr;
    decltype(&pcre2_jit_compile) jit_compile = nullptr;
    decltype(&pcre2_match_data_create_from_pattern) match_data_create = nullptr;
    decltype(&pcre2_jit_match) jit_match = nullptr;
    decltype(&pcre2_match) match = nullptr;
    decltype(&pcre2_get_ovector_pointer) ovector_pointer = nullptr;
    decltype(&pcre2_match_data_free) match_data_free = nullptr;
    decltype(&pcre2_code_free) code_free = nullptr;
};

namespace {

// Written by the loading thread before it stores `ready`, read only after.
RomajiFunctions functions;

}  // namespace

struct RomajiPattern {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    bool jit = false;
    ~RomajiPattern() {
        functions.match_data_free(match);
        functions.code_free(code);
    }
};

namespace {

// Moves one way, from not_started through running to ready or absent; a failed load is not tried
// again.
enum class Loading { not_started, running, ready, absent };

std::atomic<Loading> state{Loading::not_started};
// Written by the loading thread before it stores `ready`, read only after.
migemo* dictionary = nullptr;

// A word typed letter by letter asks for each of its beginnings: the last ones are kept.
constexpr std::size_t kKeptPatterns = 64;
// A pattern in use for the text being matched outlives its place here.
std::map<std::string, std::shared_ptr<const RomajiPattern>, std::less<>> patterns;

std::string dictionary_path() {
    const char* chosen = std::getenv("ZEL_MIGEMO_DICT");
    return chosen != nullptr && *chosen != '\0' ? chosen : kDebianMigemoDictionary;
}

// Whether there is a dictionary to read at all, asked without opening it: an open can wait (a
// pipe), and this is asked as the search starts.
bool present(const std::string& path) {
    FileStatus status;
    return file_status(path.c_str(), status);
}

void load(const std::string& path, bool usable, void (*loaded)()) {
    // C/Migemo crashes on a file that is no dictionary: such a one is left out.
    migemo* opened =
        usable && migemo_dictionary_usable(path) ? functions.open(path.c_str()) : nullptr;
    if (opened != nullptr && !functions.is_enable(opened)) {
        functions.close(opened);
        opened = nullptr;
    }
    if (opened != nullptr) {
        // The text is one line: no pattern for a line break inside a word.
        functions.set_operator(opened, MIGEMO_OPINDEX_NEWLINE,
                               reinterpret_cast<const unsigned char*>(""));
    }
    dictionary = opened;
    state.store(opened != nullptr ? Loading::ready : Loading::absent, std::memory_order_release);
    if (loaded != nullptr) loaded();
}

std::shared_ptr<const RomajiPattern> compile(std::string_view word) {
    const std::string query(word);
    unsigned char* regex =
        functions.query(dictionary, reinterpret_cast<const unsigned char*>(query.c_str()));
    if (regex == nullptr) return nullptr;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = functions.compile(regex, PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_CASELESS,
                                         &error, &offset, nullptr);
    functions.release(dictionary, regex);
    if (code == nullptr) return nullptr;
    auto pattern = std::make_shared<RomajiPattern>();
    pattern->code = code;
    pattern->jit = functions.jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    pattern->match = functions.match_data_create(code, nullptr);
    if (pattern->match == nullptr) return nullptr;
    return pattern;
}

}  // namespace

bool open_romaji_libraries(const RomajiLibraryNames& names, std::string& failure) {
    // Never closed: a pattern may still be in use as the run ends.
    // Never destroyed either: the loading thread may still be in a library as the run ends.
    static auto* opened = new std::map<std::string, SharedLibrary, std::less<>>;
    const auto library = [](const char* name) -> SharedLibrary& {
        return opened->try_emplace(name, name).first->second;
    };
    SharedLibrary& migemo = library(names.migemo);
    SharedLibrary& pcre2 = library(names.pcre2);
    RomajiFunctions f;
    migemo.find(f.open, "migemo_open");
    migemo.find(f.close, "migemo_close");
    migemo.find(f.is_enable, "migemo_is_enable");
    migemo.find(f.set_operator, "migemo_set_operator");
    migemo.find(f.query, "migemo_query");
    migemo.find(f.release, "migemo_release");
    pcre2.find(f.compile, "pcre2_compile_8");
    pcre2.find(f.jit_compile, "pcre2_jit_compile_8");
    pcre2.find(f.match_data_create, "pcre2_match_data_create_from_pattern_8");
    pcre2.find(f.jit_match, "pcre2_jit_match_8");
    pcre2.find(f.match, "pcre2_match_8");
    pcre2.find(f.ovector_pointer, "pcre2_get_ovector_pointer_8");
    pcre2.find(f.match_data_free, "pcre2_match_data_free_8");
    pcre2.find(f.code_free, "pcre2_code_free_8");
    failure = !migemo.usable() ? migemo.failure() : pcre2.failure();
    if (!failure.empty()) return false;
    functions = f;
    return true;
}

void romaji_start_loading(void (*loaded)()) {
    Loading expected = Loading::not_started;
    if (!state.compare_exchange_strong(expected, Loading::running)) return;
    std::string path = dictionary_path();
    // Opened here rather than on the loading thread, which a run may end in the middle of: an
    // exit must never meet a library half opened. Without a dictionary there are no readings
    // to match, and the libraries stay unopened.
    std::string failure;
    const bool usable = present(path) && open_romaji_libraries(kRomajiLibraries, failure);
    // Said once, after the screen: the search goes on, matching plainly.
    if (!failure.empty())
        write_message(failure, message_text("the search cannot match romaji readings"));
    std::thread(load, std::move(path), usable, loaded).detach();
}

bool romaji_ready() {
    return state.load(std::memory_order_acquire) == Loading::ready;
}

bool romaji_settled() {
    const Loading now = state.load(std::memory_order_acquire);
    return now == Loading::ready || now == Loading::absent;
}

std::shared_ptr<const RomajiPattern> romaji_pattern(std::string_view word) {
    if (!romaji_ready()) return nullptr;
    if (auto kept = patterns.find(word); kept != patterns.end()) return kept->second;
    if (patterns.size() >= kKeptPatterns) patterns.clear();
    // A null result is kept as well, so a word that gave no pattern is not compiled again until
    // the map is cleared.
    return patterns[std::string(word)] = compile(word);
}

bool romaji_find(const RomajiPattern& pattern, std::string_view text, std::size_t& begin,
                 std::size_t& end) {
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const int found =
        pattern.jit
            ? functions.jit_match(pattern.code, subject, text.size(), 0, 0, pattern.match, nullptr)
            : functions.match(pattern.code, subject, text.size(), 0, 0, pattern.match, nullptr);
    if (found < 0) return false;
    const PCRE2_SIZE* span = functions.ovector_pointer(pattern.match);
    begin = span[0];
    end = span[1];
    return true;
}
