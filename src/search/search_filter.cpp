/*
 * Holds the menu's lines in searchable form and works out which items a search text matches and
 * which are shown. read_search_lines has to fill the view first; filter_menu can then run again
 * for each new text, since it overwrites the flags and the count. The three functions at the end
 * only read the shown flags of one list. List 0 holds the parents and list p the children of
 * parent p; entries count from 1, which leaves 0 free to mean none.
 */
#include "search/search_filter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "charset/text_encoding.h"
#include "console/dos_file.h"
#include "menu/read_data.h"
#include "search/romaji.h"
#include "search/search_fold.h"

namespace {

// `romaji` is null for a word that does not qualify or has no usable pattern; such a word is only
// looked for as plain text.
struct SearchWord {
    std::string folded;
    std::shared_ptr<const RomajiPattern> romaji;
};

// Only valid UTF-8 reaches the pattern matcher: a UTF-8 file told by its BOM may hold other
// bytes.
std::string valid_utf8(std::string_view text) {
    std::string out;
    char32_t c = 0;
    // The character taken ends where the rest begins.
    for (int length; (length = take_valid_utf8(text, c)) > 0;)
        out.append(text.data() - length, static_cast<std::size_t>(length));
    return out;
}

SearchLine search_line(std::string_view line, bool child, TextEncoding encoding) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // Line ends are gone by now and one slash is taken off, so a child's "/ls\r\n" becomes "ls". A
    // parent's line keeps a leading slash.
    if (child && !line.empty() && line.front() == '/') line.remove_prefix(1);
    SearchLine out;
    if (encoding == TextEncoding::utf8) {
        out.text = valid_utf8(line);
    } else {
        shift_jis_to_utf8(line, out.text);
    }
    // Both forms are needed: plain words are looked for in the folded one, while the romaji
    // pattern runs on the unfolded text, where hiragana has not become katakana.
    out.folded = fold_for_search(out.text);
    return out;
}

// One or two letters have readings in nearly every line, and cost the dictionary most to
// spell out: romaji counts from the third letter.
constexpr std::size_t kRomajiLetters = 3;

// Expects a folded word, so looking for a to z covers capitals and full-width letters too. "ls1"
// qualifies; "123" has no letter and does not.
bool is_romaji(std::string_view word) {
    if (word.size() < kRomajiLetters) return false;
    const bool ascii = std::all_of(word.begin(), word.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const bool letter =
        std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return ascii && letter;
}

std::vector<SearchWord> search_words(std::string_view text) {
    std::string utf8;
    shift_jis_to_utf8(text, utf8);
    const std::string folded = fold_for_search(utf8);
    std::vector<SearchWord> words;
    std::size_t at = 0;
    while (at < folded.size()) {
        // Without a further blank, find gives npos and min turns it into the end of the text.
        // Neighbouring blanks give blank == at and add no word: in "ab  cd" the words start at 0
        // and 4. An ideographic space separates too, as folding has made it a blank.
        const std::size_t blank = std::min(folded.find(' ', at), folded.size());
        if (blank > at) {
            SearchWord word{folded.substr(at, blank - at), nullptr};
            if (is_romaji(word.folded)) word.romaji = romaji_pattern(word.folded);
            words.push_back(std::move(word));
        }
        at = blank + 1;
    }
    return words;
}

// With no words all_of is true, so an empty text matches every item and the whole menu is shown.
bool line_matches(const SearchLine& line, const std::vector<SearchWord>& words) {
    return std::all_of(words.begin(), words.end(), [&](const SearchWord& word) {
        return line.folded.find(word.folded) != std::string::npos ||
               (word.romaji != nullptr && romaji_matches(*word.romaji, line.text));
    });
}

}  // namespace

// On false the view may be only partly filled and must not be searched.
bool read_search_lines(const MenuContent& content, SearchView& view) {
    TextFile file;
    if (!open_loaded_data(content, content.data_file, file)) return false;
    char buf[kFileLoaderLineSize];
    for (int p = 1; p <= content.entry_count[0]; ++p) {
        if (!read_loaded_line(content, file, 0, p, buf)) return false;
        view.line[0][p] = search_line(buf, false, content.encoding);
        for (int c = 1; c <= content.entry_count[p]; ++c) {
            if (!read_loaded_line(content, file, p, c, buf)) return false;
            view.line[p][c] = search_line(buf, true, content.encoding);
        }
    }
    return true;
}

void filter_menu(const MenuContent& content, SearchView& view, std::string_view text) {
    const std::vector<SearchWord> words = search_words(text);
    view.matches = 0;
    for (int p = 1; p <= content.entry_count[0]; ++p) {
        bool child_matched = false;
        for (int c = 1; c <= content.entry_count[p]; ++c) {
            view.matched[p][c] = line_matches(view.line[p][c], words);
            child_matched = child_matched || view.matched[p][c];
            view.matches += view.matched[p][c] ? 1 : 0;
        }
        view.matched[0][p] = line_matches(view.line[0][p], words);
        view.matches += view.matched[0][p] ? 1 : 0;
        view.shown[0][p] = view.matched[0][p] || child_matched;
        // Needs a second pass, because whether any child matched is known only after the first. If
        // a parent and one of its three children match, only that child is shown below it; if the
        // parent alone matches, all three are, yet `matches` rises by just one.
        for (int c = 1; c <= content.entry_count[p]; ++c)
            view.shown[p][c] = child_matched ? view.matched[p][c] : view.matched[0][p];
    }
}

int next_shown(const MenuContent& content, const SearchView& view, int l, int from, int step) {
    const int count = content.entry_count[l];
    if (count < 1) return 0;
    for (int n = 1; n <= count; ++n) {
        // The remainder can be negative in C++, so count is added and the remainder taken again.
        // With count 5, from 1 and step -1, the first try gives -1, then 4, then entry 5. At n ==
        // count the walk is back at `from`, so a sole shown entry finds itself.
        const int k = ((from - 1 + step * n) % count + count) % count + 1;
        if (view.shown[l][k]) return k;
    }
    return 0;
}

int first_shown(const MenuContent& content, const SearchView& view, int l, int from) {
    if (from >= 1 && from <= content.entry_count[l] && view.shown[l][from]) return from;
    return next_shown(content, view, l, from, 1);
}

// Starting at 1 is enough, as the walk goes round the whole list.
bool any_shown(const MenuContent& content, const SearchView& view, int l) {
    return first_shown(content, view, l, 1) != 0;
}
