#include "search/search_filter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "charset/charset.h"
#include "charset/text_encoding.h"
#include "console/dos_file.h"
#include "menu/read_data.h"
#include "search/romaji.h"
#include "search/search_fold.h"

namespace {

// One character of a Shift-JIS text and where it lies in that text's UTF-8 and folded forms.
struct SpelledCharacter {
    std::size_t shift_jis_begin, shift_jis_end;
    std::size_t text_begin, text_end;
    std::size_t folded_begin, folded_end;
};

// A Shift-JIS text character by character, as the marks find words in it.
struct Spelled {
    std::string text;    // UTF-8
    std::string folded;  // as fold_for_search gives it
    std::vector<SpelledCharacter> characters;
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

void take_search_words(std::string_view text, SearchView& view) {
    std::string utf8;
    shift_jis_to_utf8(text, utf8);
    const std::string folded = fold_for_search(utf8);
    view.words.clear();
    view.romaji_asked = false;
    std::size_t at = 0;
    while (at < folded.size()) {
        const std::size_t blank = std::min(folded.find(' ', at), folded.size());
        if (blank > at) {
            SearchWord word{folded.substr(at, blank - at), nullptr};
            if (is_romaji(word.folded)) {
                view.romaji_asked = true;
                word.romaji = romaji_pattern(word.folded);
            }
            view.words.push_back(std::move(word));
        }
        at = blank + 1;
    }
}

// The readings found are kept for the marks, so that no label shown is matched against the
// dictionary again.
bool line_matches(SearchLine& line, const std::vector<SearchWord>& words) {
    line.readings.clear();
    return std::all_of(words.begin(), words.end(), [&](const SearchWord& word) {
        if (line.folded.find(word.folded) != std::string::npos) return true;
        Reading found{0, 0};
        if (word.romaji == nullptr || !romaji_find(*word.romaji, line.text, found.begin, found.end))
            return false;
        line.readings.push_back(found);
        return true;
    });
}

std::size_t character_length(std::string_view text, std::size_t at) {
    const bool pair = at + 1 < text.size() &&
                      is_shift_jis_lead(static_cast<unsigned char>(text[at])) &&
                      is_shift_jis_trail(static_cast<unsigned char>(text[at + 1]));
    return pair ? 2 : 1;
}

// The half-width voiced and semi-voiced marks, ﾞ and ﾟ, as single Shift-JIS bytes.
char32_t half_width_mark(unsigned char byte) {
    return byte == 0xDE ? 0xFF9E : byte == 0xDF ? 0xFF9F : 0;
}

// Character by character through the conversion table: every label is spelled out at each
// search.
Spelled spelled(std::string_view shift_jis) {
    Spelled out;
    for (std::size_t at = 0; at < shift_jis.size();) {
        std::size_t length = character_length(shift_jis, at);
        SpelledCharacter spelling{at, 0, out.text.size(), 0, out.folded.size(), 0};
        shift_jis_to_utf8(shift_jis.substr(at, length), out.text);
        std::string_view added(out.text);
        added.remove_prefix(spelling.text_begin);
        char32_t folded = 0;
        bool any = false;
        for (char32_t c = 0; take_valid_utf8(added, c) > 0; any = true) {
            if (any) append_utf8(out.folded, folded);
            folded = fold_character(c);
        }
        // A half-width voiced mark that the folding joins to its kana belongs to that character.
        if (any && at + length < shift_jis.size()) {
            const char32_t mark =
                half_width_mark(static_cast<unsigned char>(shift_jis[at + length]));
            if (mark != 0 && join_voiced_mark(mark, folded)) {
                append_utf8(out.text, mark);
                length += 1;
            }
        }
        if (any) append_utf8(out.folded, folded);
        spelling.shift_jis_end = at + length;
        spelling.text_end = out.text.size();
        spelling.folded_end = out.folded.size();
        out.characters.push_back(spelling);
        at += length;
    }
    return out;
}

// Marks every character of `spelled` that lies in [`begin`, `end`) of its folded form, or of
// its UTF-8 form.
void mark_span(const Spelled& spelled, std::size_t begin, std::size_t end, bool in_folded,
               std::vector<bool>& marked) {
    for (const SpelledCharacter& c : spelled.characters) {
        const std::size_t from = in_folded ? c.folded_begin : c.text_begin;
        const std::size_t to = in_folded ? c.folded_end : c.text_end;
        if (from < end && to > begin)
            std::fill(marked.begin() + static_cast<std::ptrdiff_t>(c.shift_jis_begin),
                      marked.begin() + static_cast<std::ptrdiff_t>(c.shift_jis_end), true);
    }
}

std::vector<bool> mark_spelled(const SearchView& view, const Spelled& spelling, std::size_t length,
                               const std::vector<Reading>& readings, std::size_t from) {
    std::vector<bool> marked(length, false);
    if (view.words.empty()) return marked;
    for (const SearchWord& word : view.words) {
        for (std::size_t at = spelling.folded.find(word.folded); at != std::string::npos;
             at = spelling.folded.find(word.folded, at + 1))
            mark_span(spelling, at, at + word.folded.size(), true, marked);
    }
    for (const Reading& reading : readings) {
        if (reading.end <= from) continue;
        mark_span(spelling, reading.begin > from ? reading.begin - from : 0, reading.end - from,
                  false, marked);
    }
    return marked;
}

}  // namespace

bool first_match(const MenuContent& content, const SearchView& view, int& lev, int& i) {
    const int parents = content.entry_count[0];
    if (parents < 1) return false;
    const bool on_parent = lev == 0;
    int start = on_parent ? i : lev;
    int start_child = on_parent ? 0 : i;
    if (start < 1 || start > parents) {
        start = 1;
        start_child = 0;
    }
    // Once round, and the start's own list again for the children before the start.
    for (int n = 0; n <= parents; ++n) {
        const int p = (start - 1 + n) % parents + 1;
        const int from = n == 0 ? start_child : 0;
        if (from == 0 && view.matched[0][p]) {
            lev = 0;
            i = p;
            return true;
        }
        for (int c = std::max(from, 1); c <= content.entry_count[p]; ++c) {
            if (!view.matched[p][c]) continue;
            lev = p;
            i = c;
            return true;
        }
    }
    return false;
}

bool text_matches(const SearchView& view, std::string_view text) {
    SearchLine line = search_line(text, false, TextEncoding::shift_jis);
    return line_matches(line, view.words);
}

void mark_matches(const SearchView& view, std::string_view text,
                  const std::vector<Reading>& readings, std::size_t from,
                  std::vector<bool>& marked) {
    marked = mark_spelled(view, spelled(text), text.size(), readings, from);
}

std::string command_of(const SearchView& view, int l, int k, std::size_t& from) {
    const std::string& text = view.line[l][k].text;
    from = text.size();
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) return {};
    const std::size_t command = text.find_first_not_of(' ', blank);
    if (command == std::string::npos) return {};
    from = command;
    return shift_jis_form(text.substr(command));
}

bool read_search_lines(const MenuContent& content, SearchView& view, const EachLine& each_line) {
    view.filtered = false;
    TextFile file;
    if (!open_loaded_data(content, content.data_file, file)) return false;
    char buf[kFileLoaderLineSize];
    for (int p = 1; p <= content.entry_count[0]; ++p) {
        if (!read_loaded_line(content, file, 0, p, buf)) return false;
        view.line[0][p] = search_line(buf, false, content.encoding);
        if (each_line) each_line(0, p, buf);
        for (int c = 1; c <= content.entry_count[p]; ++c) {
            if (!read_loaded_line(content, file, p, c, buf)) return false;
            view.line[p][c] = search_line(buf, true, content.encoding);
            if (each_line) each_line(p, c, buf);
        }
    }
    return true;
}

namespace {

// True when no line that missed the last filtering can match `words`: each word filtered last
// lies within the word now in its place, and none of those is read through the dictionary.
bool misses_stay(const SearchView& view, const std::vector<SearchWord>& words) {
    if (!view.filtered || words.size() < view.filtered_words.size()) return false;
    for (std::size_t n = 0; n < view.filtered_words.size(); ++n) {
        if (words[n].romaji != nullptr ||
            words[n].folded.find(view.filtered_words[n].folded) == std::string::npos)
            return false;
    }
    return true;
}

// A line that missed before is left unmatched, with no readings, as matching it again gives.
bool line_matches_again(SearchLine& line, bool matched_before, bool misses_kept,
                        const std::vector<SearchWord>& words) {
    if (misses_kept && !matched_before) {
        line.readings.clear();
        return false;
    }
    return line_matches(line, words);
}

}  // namespace

void filter_menu(const MenuContent& content, SearchView& view, std::string_view text) {
    take_search_words(text, view);
    const std::vector<SearchWord>& words = view.words;
    const bool narrowing = misses_stay(view, words);
    view.matches = 0;
    for (int p = 1; p <= content.entry_count[0]; ++p) {
        bool child_matched = false;
        for (int c = 1; c <= content.entry_count[p]; ++c) {
            view.matched[p][c] =
                line_matches_again(view.line[p][c], view.matched[p][c], narrowing, words);
            child_matched = child_matched || view.matched[p][c];
            view.matches += view.matched[p][c] ? 1 : 0;
        }
        view.matched[0][p] =
            line_matches_again(view.line[0][p], view.matched[0][p], narrowing, words);
        view.matches += view.matched[0][p] ? 1 : 0;
        view.shown[0][p] = view.matched[0][p] || child_matched;
        for (int c = 1; c <= content.entry_count[p]; ++c)
            view.shown[p][c] = child_matched ? view.matched[p][c] : view.matched[0][p];
    }
    view.filtered_words = words;
    view.filtered = true;
}

bool menu_matches(const MenuContent& content, SearchView& view, std::string_view text) {
    take_search_words(text, view);
    for (int p = 1; p <= content.entry_count[0]; ++p) {
        if (line_matches(view.line[0][p], view.words)) return true;
        for (int c = 1; c <= content.entry_count[p]; ++c)
            if (line_matches(view.line[p][c], view.words)) return true;
    }
    return false;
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
