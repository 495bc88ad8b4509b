// What every fuzz target shares: a scratch data file, standard output kept off the fuzzer's log,
// and the checks that end a run with a report the fuzzer keeps as a finding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "charset/text_encoding.h"
#include "menu/model.h"

// A file of this process's own in a scratch directory that lives as long as the process.
const std::string& scratch_path(const char* name);
void write_scratch(const std::string& path, std::string_view bytes);

// Standard output goes to /dev/null in every target (LLVMFuzzerInitialize): the system writes
// its output line and messages there.

// The model the target runs the system on, as main owns the program's; every input starts
// from a fresh one.
extern Menu menu;

// A fresh model with options l and k as given and mouse steps of 20, loaded from `bytes`
// written to the scratch data file; false when it could not be loaded.
bool load_scratch_menu(std::string_view bytes, bool option_l, bool option_k);

// A broken property: printed with `what` and aborted, so that libFuzzer saves the input.
[[noreturn]] void property_failed(const char* what, const std::string& detail = "");
#define FUZZ_CHECK(condition, detail) \
    ((condition) ? (void)0 : property_failed(#condition, (detail)))

// The bytes as C escapes, for the report of a broken property.
std::string escaped(std::string_view bytes);

// A NUL-terminated string inside `buffer` of `size` bytes.
bool terminated_within(const char* buffer, std::size_t size);

// True when `bytes` decode whole as UTF-8, by code points; `non_ascii` tells whether one
// character is not ASCII.
bool is_valid_utf8(std::string_view bytes, bool& non_ascii);

// The encoding a plain decoder finds, by code points: the text (up to 1Ah) is UTF-8 when it
// begins with the BOM, or decodes whole with a non-ASCII character among it.
TextEncoding expected_encoding(std::string_view bytes);

// The same text in UTF-8, when each character of the Shift-JIS `bytes` comes back through
// UTF-8 as it was, and no line is cut into pieces (a Shift-JIS piece may end inside a
// character, a UTF-8 one never does).
bool same_text_in_utf8(std::string_view bytes, std::string& utf8);
