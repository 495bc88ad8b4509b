#include "search/dictionary_check.h"

#include <cstdint>
#include <filesystem>

#include "charset/text_encoding.h"
#include "host/descriptor.h"
#include "host/file.h"

namespace {

// Far more than any dictionary holds (Debian's is 5 MB): what is larger is none.
constexpr std::int64_t kMostBytes = 256 << 20;

// The tables C/Migemo reads from the dictionary's directory when they are there.
constexpr const char* kTables[] = {"roma2hira.dat", "hira2kata.dat", "han2zen.dat", "zen2han.dat"};

// Valid UTF-8 with no control character but the tab.
bool plain_text(std::string_view line) {
    while (!line.empty()) {
        char32_t code_point = 0;
        const int length = utf8_character(line, code_point);
        if (length <= 0) return false;
        if ((code_point < 0x20 && code_point != '\t') || (code_point >= 0x7F && code_point < 0xA0))
            return false;
        line.remove_prefix(static_cast<std::size_t>(length));
    }
    return true;
}

// A key, then one value (a table) or one word at least (the dictionary), each after a tab and
// none empty.
bool entry_line(std::string_view line, DictionaryForm form) {
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos) return false;
    int fields = 0;
    for (std::string_view rest = line.substr(tab + 1);; ++fields) {
        const std::size_t next = rest.find('\t');
        if (rest.substr(0, next).empty()) return false;
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    return form == DictionaryForm::words || fields == 0;
}

bool usable_line(std::string_view line, DictionaryForm form) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!plain_text(line)) return false;
    if (line.empty()) return true;
    if (line.starts_with(form == DictionaryForm::words ? ";;" : "#")) return true;
    return entry_line(line, form);
}

// The whole file, when it is a readable regular file of a dictionary's size.
bool read_dictionary(const std::string& path, std::string& text) {
    const Descriptor fd = open_to_read(path.c_str());
    FileStatus status;
    if (!fd.is_open() || !descriptor_status(fd.get(), status) || status.kind != FileKind::regular ||
        status.size > kMostBytes)
        return false;
    text.resize(static_cast<std::size_t>(status.size));
    std::size_t have = 0;
    while (have < text.size()) {
        const std::ptrdiff_t got = read_some(fd.get(), text.data() + have, text.size() - have);
        if (got <= 0) return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

bool file_usable(const std::string& path, DictionaryForm form) {
    std::string text;
    return read_dictionary(path, text) && dictionary_text_usable(text, form);
}

}  // namespace

bool dictionary_text_usable(std::string_view text, DictionaryForm form) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (!usable_line(text.substr(0, end), form)) return false;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return true;
}

bool migemo_dictionary_usable(const std::string& path) {
    if (!file_usable(path, DictionaryForm::words)) return false;
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    for (const char* table : kTables) {
        const std::string table_path = (directory / table).string();
        FileStatus status;
        if (file_status(table_path.c_str(), status) &&
            !file_usable(table_path, DictionaryForm::table))
            return false;
    }
    return true;
}
