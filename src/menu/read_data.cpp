#include "menu/read_data.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/content_hash.h"
#include "console/dos_file.h"
#include "console/dos_sys.h"
#include "console/message_writer.h"
#include "menu/file_text.h"
#include "menu/fit_text.h"
#include "menu/model.h"

namespace {

// A label runs to the first blank or the line end.
int label_length(const char* text) {
    return static_cast<int>(std::strcspn(text, " \n"));
}

int text_length(const char* text) {
    return static_cast<int>(std::strlen(text));
}

// A text of the file in its Shift-JIS form, which the model keeps: the text itself in a
// Shift-JIS file. A piece's form fits kLoaderLineSize.
class Form {
  public:
    Form(const char* text, int length, TextEncoding encoding) : text_(text), length_(length) {
        if (encoding != TextEncoding::utf8) return;
        int used = 0;
        length_ = shift_jis_form(std::string_view(text, static_cast<std::size_t>(length)), buffer_,
                                 kLoaderLineSize - 1, used);
        buffer_[length_] = '\0';
        text_ = buffer_;
    }
    Form(const char* text, TextEncoding encoding) : Form(text, text_length(text), encoding) {}
    const char* text() const { return text_; }
    int length() const { return length_; }

  private:
    const char* text_;
    int length_;
    char buffer_[kLoaderLineSize];
};

void store_form(char* dest, int size, const Form& form) {
    fit_text(dest, size, form.text(), form.length());
}

// What a read by position compares the line it finds with.
std::uint64_t line_sum(const char* line) {
    return content_hash(line, std::strlen(line));
}

// Where an entry's piece of a line lies in the file: [start, end).
struct Piece {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

void file_under(MenuContent& content, int p, Piece piece) {
    content.last_line_pos[p] = piece.start;
    content.last_line_end[p] = piece.end;
}

void store_parent(MenuContent& content, int p, const char* line, Piece piece) {
    file_under(content, p, piece);
    store_form(content.item[0][p], kLabelSize, Form(line, label_length(line), content.encoding));
    content.line_pos[0][p] = piece.start;
    content.piece_end[0][p] = piece.end;
    content.line_hash[0][p] = line_sum(line);
    content.entry_count[0] = p;
    content.entry_count[p] = 0;
}

// A child beyond the numbering limit is skipped; reading goes on.
void store_child(MenuContent& content, int p, const char* line, Piece piece, int limit) {
    int j = content.entry_count[p] + 1;
    file_under(content, p, piece);
    if (j >= limit) {
        ++content.dropped_items;
        return;
    }
    const char* label = line + 1;
    store_form(content.item[p][j], kLabelSize, Form(label, label_length(label), content.encoding));
    content.line_pos[p][j] = piece.start;
    content.piece_end[p][j] = piece.end;
    content.line_hash[p][j] = line_sum(line);
    content.entry_count[p] = j;
    content.most_children = std::max(content.most_children, j);
}

// The copied children keep their positions: choosing one works on the original line. They count
// for most_children like stored ones, so that the child column is cleared of them (under parent 1
// the copy is of the parent list, which no stored child has measured).
void copy_children(MenuContent& content, int p) {
    content.entry_count[p] = content.entry_count[p - 1];
    content.most_children = std::max(content.most_children, content.entry_count[p]);
    for (int j = 1; j <= content.entry_count[p]; ++j) {
        std::memcpy(content.item[p][j], content.item[p - 1][j], kLabelSize);
        content.line_pos[p][j] = content.line_pos[p - 1][j];
        content.piece_end[p][j] = content.piece_end[p - 1][j];
        content.line_hash[p][j] = content.line_hash[p - 1][j];
    }
}

// The first "$" becomes title_replacement.
void store_title(MenuContent& content, const Options& options, const char* line) {
    if (content.title_count >= kTitleLines) return;
    const Form form(line, content.encoding);
    const char* text = form.text();
    char joined[kLoaderLineSize + sizeof options.title_replacement];
    const char* dollar = std::strchr(text, '$');
    if (dollar) {
        int before = static_cast<int>(dollar - text);
        std::memcpy(joined, text, before);
        std::strcpy(joined + before, options.title_replacement);
        std::strcat(joined, dollar + 1);
        text = joined;
    }
    fit_text(content.title[content.title_count++], text, text_length(text));
}

void store_end_title(MenuContent& content, const char* text) {
    if (content.end_title_count >= kTitleLines) return;
    store_form(content.end_title[content.end_title_count++], kTitleSize,
               Form(text, content.encoding));
}

// The suffix is written as the file holds it, whole as an item's piece; its form measures it.
// A longer one comes in pieces like any line, and the menu says so: the shell would run what
// it holds cut.
void store_suffix(MenuContent& content, const char* text, TextFile& in) {
    const int length = text_length(text);
    fit_text(content.suffix_line, kLoaderLineSize, text, length, content.encoding);
    content.suffix_note = (length == 0 || text[length - 1] != '\n') && in.line_goes_on();
}

// "\m a b c": the marker, then one choice after every blank. A line without a blank would give
// an empty marker, found everywhere in a command, so it defines no set.
void store_substitution_set(MenuContent& content, char* line) {
    line[std::strcspn(line, "\n")] = '\0';
    if (content.set_count >= kSets || !std::strchr(line, ' ')) return;
    int s = content.set_count++;
    int words = 0;
    for (char* word = line;; ++words) {
        char* blank = std::strchr(word, ' ');
        int length = blank ? static_cast<int>(blank - word) : text_length(word);
        if (words < kSetWords) {
            store_form(content.set_words[s][words], kWordSize,
                       Form(word, length, content.encoding));
            fit_text(content.set_file_words[s][words], kWordSize, word, length, content.encoding);
        }
        if (!blank) break;
        word = blank + 1;
    }
    content.set_choices[s] = std::min(words, kSetWords - 1);
}

// The child lines behind parent p's line, up to the next parent line, read raw: only the first
// byte of each line is looked at (a CR dropped, as the loader drops it).
struct ChildScan {
    MenuContent& content;
    int parent;
    std::int32_t start;  // of the line being read
    bool kind_known = false;
    bool child = false;

    // Files the child lines that end in `bytes`, read from position `at`; false at the first
    // line that is none of the parent's.
    bool take(std::string_view bytes, std::int32_t at) {
        std::size_t k = 0;
        while (k < bytes.size()) {
            if (!kind_known) {
                const char first = bytes[k];
                if (first == '\r') {
                    ++k;
                    continue;
                }
                if (first != '\0' && std::strchr("\n !#$\\/", first) == nullptr) return false;
                kind_known = true;
                child = first == '/';
            }
            const auto* newline =
                static_cast<const char*>(std::memchr(bytes.data() + k, '\n', bytes.size() - k));
            if (!newline) return true;
            k = static_cast<std::size_t>(newline - bytes.data()) + 1;
            const std::int32_t end = at + static_cast<std::int32_t>(k);
            if (child) file_under(content, parent, {start, end});
            start = end;
            kind_known = false;
        }
        return true;
    }
};

void note_children_from(MenuContent& content, TextFile& in, int p) {
    ChildScan scan{content, p, in.getpos()};
    for (std::string_view bytes = in.next_block(); !bytes.empty(); bytes = in.next_block()) {
        if (!scan.take(bytes, in.getpos())) return;
        in.skip(bytes.size());
    }
    if (scan.kind_known && scan.child) file_under(content, p, {scan.start, in.getpos()});
}

}  // namespace

// The path is the host's, in the locale's charset already: written as it is.
void report_missing_data_file(const char* fn) {
    const int error = errno;
    write_message(fn, file_failure_reason(fn, error));
}

namespace {

// What a load adds to, as the caller left it: put back before the file is read again.
struct LoadStart {
    explicit LoadStart(const MenuContent& content)
        : title_count(content.title_count),
          end_title_count(content.end_title_count),
          most_children(content.most_children),
          entry_count(std::to_array(content.entry_count)) {}

    int title_count;
    int end_title_count;
    int most_children;
    std::array<int, kLists> entry_count;

    void restore(MenuContent& content) const {
        content.title_count = title_count;
        content.end_title_count = end_title_count;
        content.most_children = most_children;
        std::copy(entry_count.begin(), entry_count.end(), content.entry_count);
    }
};

void empty_sets_and_suffix(MenuContent& content) {
    std::memset(content.set_words, 0, sizeof content.set_words);
    std::memset(content.set_file_words, 0, sizeof content.set_file_words);
    std::memset(content.set_choices, 0, sizeof content.set_choices);
    content.set_count = 0;
    std::strcpy(content.suffix_line, " ");
    content.suffix_note = false;
}

struct Loaded {
    int oya = 1;
    bool c_oya = false;  // a line beginning with "/" was read
};

// The longest line a piece holds whole, its line end not counted.
constexpr std::size_t kWholeLine = kLoaderLineSize - 2;

bool ignored_kind(char first) {
    return first == '\n' || first == '\0' || first == ' ';
}

#if defined(__SSE2__)
// For 64 bytes: where the line ends are, and where a byte lies that no ignored line begins with.
struct Window {
    std::uint64_t line_ends = 0;
    std::uint64_t others = 0;
};

Window window_at(const char* bytes) {
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i nul = _mm_setzero_si128();
    Window window;
    for (std::ptrdiff_t quarter = 0; quarter < 4; ++quarter) {
        const __m128i chunk =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * quarter));
        const __m128i ends = _mm_cmpeq_epi8(chunk, newline);
        const __m128i kinds = _mm_or_si128(
            ends, _mm_or_si128(_mm_cmpeq_epi8(chunk, blank), _mm_cmpeq_epi8(chunk, nul)));
        const auto shift = 16 * quarter;
        window.line_ends |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(ends))}
                            << shift;
        window.others |= std::uint64_t{static_cast<std::uint16_t>(~_mm_movemask_epi8(kinds))}
                         << shift;
    }
    return window;
}

// The ignored lines from `start` on, 64 bytes at a time: where the first line begins that this
// cannot tell is one (its first byte another, a CR among them, or too long, or not whole here).
std::size_t ignored_run_end(std::string_view text, std::size_t start) {
    std::size_t line_start = start;
    std::uint64_t carry = 1;  // the line at `start` is not known yet
    for (std::size_t at = start; at + 64 <= text.size(); at += 64) {
        const Window window = window_at(text.data() + at);
        if (window.line_ends != 0 &&
            at + static_cast<std::size_t>(std::countr_zero(window.line_ends)) - line_start >
                kWholeLine)
            return line_start;
        const std::uint64_t starts = (window.line_ends << 1) | carry;
        if (const std::uint64_t odd = starts & window.others; odd != 0)
            return at + static_cast<std::size_t>(std::countr_zero(odd));
        carry = window.line_ends >> 63;
        if (window.line_ends != 0)
            line_start = at + 64 - static_cast<std::size_t>(std::countl_zero(window.line_ends));
    }
    return line_start;
}
#else
std::size_t ignored_run_end(std::string_view, std::size_t start) {
    return start;
}
#endif

// The lines the model ignores (an empty one, one starting with a blank or a NUL byte), as long
// as each lies whole in the buffer within a piece's size: passed over where they lie, never
// copied. The kind is the first byte but a CR, which the piece would not hold. False when the
// next line is none of them.
bool skip_ignored_lines(TextFile& in) {
    const std::string_view text = in.text_ahead();
    std::size_t start = 0;
    for (;;) {
        const std::size_t kind = std::min(text.find_first_not_of('\r', start), text.size());
        if (kind == text.size() || !ignored_kind(text[kind])) break;
        const std::size_t end = text.find('\n', kind);
        if (end == std::string_view::npos || end - start > kWholeLine) break;
        start = ignored_run_end(text, end + 1);
    }
    in.skip(start);
    return start > 0;
}

// Reads the lines from the file's position on, in content.encoding; stops early, with the
// model half built, once `detector` has seen more stray bytes than a UTF-8 file may hold.
Loaded load_lines(MenuContent& content, const Options& options, TextFile& in,
                  const EncodingDetector* detector) {
    // The tables have 30 rows, whatever entry_limit says.
    const int limit = std::min(options.entry_limit, kLists);
    content.dropped_items = 0;
    Loaded loaded;
    int& oya = loaded.oya;
    std::int32_t p_fp = in.getpos();
    // The kind of a line is its first byte, ASCII in both encodings.
    char buf[kFileLoaderLineSize];
    while (oya < limit) {
        const bool ignored = skip_ignored_lines(in);
        if (!ignored && !read_piece(in, content.encoding, buf, kLoaderLineSize)) break;
        if (detector && detector->failed()) break;
        if (ignored) {
            p_fp = in.getpos();
            continue;
        }
        const Piece piece{p_fp, in.getpos()};
        switch (buf[0]) {
            case '\n':
            case '\0':
            case ' ':
                break;
            case '!':
                store_suffix(content, buf + 1, in);
                break;
            case '#':
                store_title(content, options, buf + 1);
                break;
            case '$':
                store_end_title(content, buf + 1);
                break;
            case '\\':
                store_substitution_set(content, buf);
                break;
            case '/':
                // Before the first parent there is no list to file a child in.
                if (oya == 1) break;
                loaded.c_oya = true;
                if (buf[1] == '/' && content.entry_count[oya - 1] == 0) {
                    copy_children(content, oya - 1);
                    file_under(content, oya - 1, piece);
                } else {
                    store_child(content, oya - 1, buf, piece, limit);
                }
                break;
            default:
                store_parent(content, oya++, buf, piece);
                break;
        }
        p_fp = piece.end;
    }
    // The items behind the last list are counted, for the note that says they are not shown.
    while (oya >= limit && read_piece(in, content.encoding, buf, kLoaderLineSize)) {
        const bool item = std::strchr("\n !#$\\", buf[0]) == nullptr;
        if (item && std::strncmp(buf, "//", 2) != 0) ++content.dropped_items;
    }
    return loaded;
}

// One pass for a UTF-8 file and nearly one for a Shift-JIS one: the file is read as UTF-8
// (ASCII gives the same model either way) while the detector checks every byte, the rest
// behind the last line read too; a file that is not mostly UTF-8 is loaded again as Shift-JIS,
// from its first Japanese line on in a Japanese Shift-JIS file (it has a stray byte in nearly
// every character). The stray bytes of a UTF-8 file are shown as "?" and kept as they are.
Loaded load_detecting(MenuContent& content, const Options& options, TextFile& in) {
    if (skip_bom(in)) {
        content.encoding = TextEncoding::utf8;
        return load_lines(content, options, in, nullptr);
    }
    const LoadStart start(content);
    EncodingDetector detector;
    in.watch(&detector);
    content.encoding = TextEncoding::utf8;
    Loaded loaded = load_lines(content, options, in, &detector);
    while (!detector.failed() && !in.next_block().empty()) {
    }
    in.watch(nullptr);
    if (detector.result() == TextEncoding::utf8) return loaded;
    content.encoding = TextEncoding::shift_jis;
    if (detector.valid()) return loaded;
    start.restore(content);
    empty_sets_and_suffix(content);
    in.rewind();
    return load_lines(content, options, in, nullptr);
}

}  // namespace

DataFile read_data(MenuContent& content, Options& options, const char* fn) {
    empty_sets_and_suffix(content);
    content.loaded = LoadedContent{};
    TextFile in;
    if (!in.open(fn, "rt")) {
        report_missing_data_file(fn);
        return DataFile::missing;
    }
    const Loaded lines = load_detecting(content, options, in);
    // The rest of the file, behind the last entry or the 1Ah byte, counts for the check too.
    LoadedContent& loaded = content.loaded;
    loaded.identity = in.opened_identity();
    loaded.present = in.read_to_end() && in.content_hash(loaded.hash, loaded.length);
    in.close();
    if (!lines.c_oya) options.no_parent_choice = 0;
    return DataFile::loaded;
}

bool open_loaded_data(const MenuContent& content, const char* fn, TextFile& file) {
    if (!content.loaded.present || !file.open(fn, "rt")) return false;
    if (file.opened_identity() == content.loaded.identity) return true;
    file.close();
    return false;
}

// The identity was checked at the open; a change in place since then that it does not show
// changes the line read.
bool read_loaded_line(const MenuContent& content, TextFile& file, int lev, int i,
                      char (&buf)[kFileLoaderLineSize]) {
    buf[0] = '\0';
    return file.setpos(content.line_pos[lev][i]) &&
           read_piece(file, content.encoding, buf, kLoaderLineSize) &&
           line_sum(buf) == content.line_hash[lev][i];
}

void note_children_behind_the_limit(MenuContent& content, int p) {
    TextFile file;
    if (!open_loaded_data(content, content.data_file, file) ||
        !file.setpos(content.last_line_end[p]))
        return;
    note_children_from(content, file, p);
}

void reload_changed_data(MenuContent& content, Options& options) {
    clear_for_reload(content, options);
    read_data(content, options, content.data_file);
    content.reloaded_note = true;
}
