#include "search/romaji.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <migemo.h>
#include <pcre2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

struct RomajiPattern {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    bool jit = false;
    ~RomajiPattern() {
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

namespace {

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

bool readable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

void load(std::string path, void (*loaded)()) {
    migemo* opened = readable(path) ? migemo_open(path.c_str()) : nullptr;
    if (opened != nullptr && !migemo_is_enable(opened)) {
        migemo_close(opened);
        opened = nullptr;
    }
    if (opened != nullptr) {
        // The text is one line: no pattern for a line break inside a word.
        migemo_set_operator(opened, MIGEMO_OPINDEX_NEWLINE,
                            reinterpret_cast<const unsigned char*>(""));
    }
    dictionary = opened;
    state.store(opened != nullptr ? Loading::ready : Loading::absent, std::memory_order_release);
    if (loaded != nullptr) loaded();
}

std::shared_ptr<const RomajiPattern> compile(std::string_view word) {
    const std::string query(word);
    unsigned char* regex =
        migemo_query(dictionary, reinterpret_cast<const unsigned char*>(query.c_str()));
    if (regex == nullptr) return nullptr;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(regex, PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_CASELESS,
                                     &error, &offset, nullptr);
    migemo_release(dictionary, regex);
    if (code == nullptr) return nullptr;
    auto pattern = std::make_shared<RomajiPattern>();
    pattern->code = code;
    pattern->jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    pattern->match = pcre2_match_data_create_from_pattern(code, nullptr);
    if (pattern->match == nullptr) return nullptr;
    return pattern;
}

}  // namespace

void romaji_start_loading(void (*loaded)()) {
    Loading expected = Loading::not_started;
    if (!state.compare_exchange_strong(expected, Loading::running)) return;
    std::thread(load, dictionary_path(), loaded).detach();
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
    return patterns[std::string(word)] = compile(word);
}

bool romaji_find(const RomajiPattern& pattern, std::string_view text, std::size_t& begin,
                 std::size_t& end) {
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const int found =
        pattern.jit
            ? pcre2_jit_match(pattern.code, subject, text.size(), 0, 0, pattern.match, nullptr)
            : pcre2_match(pattern.code, subject, text.size(), 0, 0, pattern.match, nullptr);
    if (found < 0) return false;
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(pattern.match);
    begin = span[0];
    end = span[1];
    return true;
}
