// The loader on arbitrary bytes: whatever the file holds, the model stays inside its tables,
// every stored text is terminated, every entry's position leads back to a line that begins
// with its label, and loading the same file again gives the same model. The encoding found is
// the one a plain decoder finds; a UTF-8 file gives the model nothing but Shift-JIS text, its
// markers and choices as the file holds them; and a Shift-JIS file gives the same model as the
// same text in UTF-8.
//
// Input: one byte of settings (bit 0 option l, bit 1 a title replacement, bit 2 option k,
// bit 3 the file is also loaded transcoded to UTF-8 when its text allows, bits 4-7 the size
// of the blocks the detector alone is given), then the data file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "charset/text_encoding.h"
#include "console/dos_file.h"
#include "menu/file_text.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "support/fuzz_support.h"

namespace {

// Bytes that give a line another kind than parent.
bool starts_other_kind(char first) {
    return std::strchr("\n !#$\\/", first) != nullptr;
}

std::string where(int l, int j) {
    return "entry " + std::to_string(l) + "/" + std::to_string(j);
}

// The Shift-JIS form of a text of the file loaded.
std::string form(std::string_view text) {
    return shift_jis_text(text, menu.content.encoding);
}

// The line at `position`, read as the output step and the editor read it back, in its
// Shift-JIS form.
std::string line_at(TextFile& file, std::int32_t position) {
    char buf[kFileLoaderLineSize];
    if (!file.setpos(position) || !read_piece(file, menu.content.encoding, buf, kLoaderLineSize))
        return "";
    return form(buf);
}

// Nothing but whole CP932 characters: no byte of a UTF-8 text reaches the screen raw.
bool is_cp932_text(std::string_view text) {
    std::string ignored;
    return shift_jis_to_utf8(text, ignored);
}

// The label is the line's text up to its first blank or line end, cut to the label size.
void check_label(const char* label, std::string_view text, const std::string& entry) {
    FUZZ_CHECK(terminated_within(label, kLabelSize), entry);
    if (menu.content.encoding == TextEncoding::utf8) FUZZ_CHECK(is_cp932_text(label), entry);
    std::size_t length = std::strlen(label);
    FUZZ_CHECK(text.substr(0, length) == label,
               entry + " label '" + escaped(label) + "' line '" + escaped(text) + "'");
    // A label shorter than a cut could make runs to the end of its word.
    if (length + 2 < kLabelSize && length < text.size())
        FUZZ_CHECK(text[length] == ' ' || text[length] == '\n',
                   entry + " line '" + escaped(text) + "'");
}

void check_model(const std::string& path, std::size_t file_size, DataFile result) {
    const int limit = menu.options.entry_limit;
    FUZZ_CHECK(result == DataFile::loaded, "missing");
    FUZZ_CHECK(menu.content.entry_count[0] >= 0 && menu.content.entry_count[0] <= limit - 1,
               std::to_string(menu.content.entry_count[0]));
    TextFile file;
    FUZZ_CHECK(file.open(path.c_str(), "rt"), path);
    for (int l = 0; l < kLists; ++l) {
        FUZZ_CHECK(menu.content.entry_count[l] >= 0 && menu.content.entry_count[l] <= limit - 1,
                   where(l, menu.content.entry_count[l]));
        if (l > menu.content.entry_count[0])
            FUZZ_CHECK(menu.content.entry_count[l] == 0, where(l, menu.content.entry_count[l]));
        for (int j = 1; j <= menu.content.entry_count[l]; ++j) {
            std::int32_t position = menu.content.line_pos[l][j];
            FUZZ_CHECK(position >= 0 && static_cast<std::size_t>(position) < file_size,
                       where(l, j) + " at " + std::to_string(position));
            std::string line = line_at(file, position);
            if (l == 0) {
                FUZZ_CHECK(!line.empty() && !starts_other_kind(line[0]),
                           where(l, j) + " line '" + escaped(line) + "'");
                check_label(menu.content.item[l][j], line, where(l, j));
            } else {
                // A child line, or the copy of parent 1 that a copy line under parent 1 makes
                // (and copy lines after it pass on).
                bool child = !line.empty() && line[0] == '/';
                FUZZ_CHECK(child || position == menu.content.line_pos[0][1],
                           where(l, j) + " line '" + escaped(line) + "'");
                check_label(menu.content.item[l][j],
                            child ? std::string_view(line).substr(1) : line, where(l, j));
            }
        }
    }
    FUZZ_CHECK(menu.content.title_count >= 0 && menu.content.title_count <= kTitleLines,
               std::to_string(menu.content.title_count));
    FUZZ_CHECK(menu.content.end_title_count >= 0 && menu.content.end_title_count <= kTitleLines,
               std::to_string(menu.content.end_title_count));
    for (int t = 0; t < kTitleLines; ++t) {
        FUZZ_CHECK(terminated_within(menu.content.title[t], kTitleSize), "title");
        FUZZ_CHECK(terminated_within(menu.content.end_title[t], kTitleSize), "end title");
        if (menu.content.encoding == TextEncoding::utf8) {
            FUZZ_CHECK(is_cp932_text(menu.content.title[t]), "title");
            FUZZ_CHECK(is_cp932_text(menu.content.end_title[t]), "end title");
        }
    }
    FUZZ_CHECK(menu.content.set_count >= 0 && menu.content.set_count <= kSets,
               std::to_string(menu.content.set_count));
    for (int s = 0; s < kSets; ++s) {
        FUZZ_CHECK(menu.content.set_choices[s] >= 0 && menu.content.set_choices[s] < kSetWords,
                   std::to_string(s));
        if (s >= menu.content.set_count)
            FUZZ_CHECK(menu.content.set_choices[s] == 0, std::to_string(s));
        for (int w = 0; w < kSetWords; ++w) {
            FUZZ_CHECK(terminated_within(menu.content.set_words[s][w], kWordSize),
                       std::to_string(s));
            FUZZ_CHECK(terminated_within(menu.content.set_file_words[s][w], kFileWordSize),
                       std::to_string(s));
            // The dialog shows what the output inserts.
            FUZZ_CHECK(form(menu.content.set_file_words[s][w]) == menu.content.set_words[s][w],
                       std::to_string(s));
            if (menu.content.encoding == TextEncoding::utf8)
                FUZZ_CHECK(is_cp932_text(menu.content.set_words[s][w]), std::to_string(s));
        }
        // A set in use has a marker, which the output step searches for.
        if (s < menu.content.set_count)
            FUZZ_CHECK(menu.content.set_words[s][0][0] == '\\', std::to_string(s));
    }
    // The suffix is kept as whole as an item's line: the loader's line, never cut shorter.
    FUZZ_CHECK(terminated_within(menu.content.suffix_line, kFileLoaderLineSize), "add_com");
    FUZZ_CHECK(form(menu.content.suffix_line).size() < kLoaderLineSize, "add_com");
    FUZZ_CHECK(menu.content.most_children >= 0 && menu.content.most_children <= limit - 1,
               std::to_string(menu.content.most_children));
}

Menu& load(const std::string& path, std::string_view bytes, std::uint8_t settings) {
    write_scratch(path, bytes);
    menu = Menu{};
    if (settings & 1) menu.options.entry_limit = menu.options.list_limit = 30;
    if (settings & 2) std::strcpy(menu.options.title_replacement, "R$T");
    if (settings & 4) menu.options.no_parent_choice = 1;
    std::strcpy(menu.content.data_file, path.c_str());
    const DataFile result = read_data(menu.content, menu.options, menu.content.data_file);
    FUZZ_CHECK(menu.content.encoding == expected_encoding(bytes), escaped(bytes.substr(0, 64)));
    check_model(path, bytes.size(), result);

    // A reload after the reload protocol gives the same model.
    static Menu first;
    std::memcpy(&first, &menu, sizeof menu);  // padding too, for the comparison
    clear_for_reload(menu.content, menu.options);
    FUZZ_CHECK(read_data(menu.content, menu.options, menu.content.data_file) == result, "reload");
    FUZZ_CHECK(std::memcmp(&first, &menu, sizeof menu) == 0, "reload changed the model");
    return menu;
}

// The detector alone, 32 bytes at a time and byte by byte, in blocks cut where the settings
// byte says: the plain decoder's answer every time.
void check_detector(std::string_view bytes, std::uint8_t settings) {
    const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
    const std::size_t block = 1 + settings / 16;
    for (bool vector : {true, false}) {
        EncodingDetector detector(vector);
        for (std::size_t k = 0; k < text.size(); k += block)
            if (!detector.feed(text.substr(k, block))) break;
        FUZZ_CHECK(detector.result() == expected_encoding(bytes),
                   std::to_string(vector) + " " + escaped(bytes.substr(0, 64)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t settings = data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string& path = scratch_path("menu.dat");
    check_detector(bytes, settings);
    static Menu shift_jis;
    std::memcpy(&shift_jis, &load(path, bytes, settings), sizeof shift_jis);

    std::string utf8;
    if (!(settings & 8) || menu.content.encoding != TextEncoding::shift_jis ||
        !same_text_in_utf8(bytes, utf8))
        return 0;
    const Menu& loaded = load(path, utf8, settings);
    // Laid out and cut alike: every text of the model, the counts and the flags.
    const MenuContent& a = loaded.content;
    const MenuContent& b = shift_jis.content;
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(x, y, sizeof x) == 0; };
    FUZZ_CHECK(same(a.item, b.item), "labels");
    FUZZ_CHECK(same(a.entry_count, b.entry_count), "counts");
    FUZZ_CHECK(same(a.title, b.title), "titles");
    FUZZ_CHECK(same(a.end_title, b.end_title), "end titles");
    FUZZ_CHECK(same(a.set_words, b.set_words), "sets");
    FUZZ_CHECK(same(a.set_choices, b.set_choices), "sets");
    FUZZ_CHECK(form(a.suffix_line) == b.suffix_line, "suffix");
    FUZZ_CHECK(a.title_count == b.title_count && a.end_title_count == b.end_title_count &&
                   a.set_count == b.set_count && a.most_children == b.most_children &&
                   loaded.options.no_parent_choice == shift_jis.options.no_parent_choice,
               "counters");
    return 0;
}
