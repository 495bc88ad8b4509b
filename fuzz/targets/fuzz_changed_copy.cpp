// The byte engine of a rewrite on random data files and random changes: the copy it writes is
// the one a plain model of the file's lines gives, every byte the change does not touch as it
// was, and a change that needs an entry the file does not hold is not placed.
//
// Input (FuzzedDataProvider): the file (Shift-JIS or UTF-8 with or without its BOM, lines
// ending in CR LF or LF, now and then in the other one, a final line without its end, the 1Ah
// end mark with bytes behind it, lines cut into pieces of a length of the input's own as the
// loader cuts long lines), then the change at pieces the file has (insert, insert behind,
// replace, remove, copy behind, in front of or at the end) and the line it writes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/dos_file.h"
#include "store/changed_copy.h"
#include "support/fuzz_support.h"

namespace {

struct Line {
    std::string text;    // without its line end
    std::string ending;  // "\r\n", "\n", or "" for a final line without one
};

// A piece of a line as the loader records it: the last one takes the line end.
struct Piece {
    std::size_t line = 0;
    std::size_t from = 0;  // within the line's text
    std::size_t to = 0;
    std::int32_t start = 0;  // in the file
    std::int32_t end = 0;
    bool first = false;
    bool last = false;
};

struct DataFile {
    std::string prefix;  // a BOM or nothing
    std::vector<Line> lines;
    std::string tail;  // the 1Ah byte and what follows it, or nothing
    std::vector<Piece> pieces;
    std::int32_t text_end = 0;

    std::string bytes() const {
        std::string all = prefix;
        for (const Line& line : lines) all += line.text + line.ending;
        return all + tail;
    }
    std::string text_of(const Piece& piece) const {
        return lines[piece.line].text.substr(piece.from, piece.to - piece.from);
    }
    // The file's own line end: that of the first line that has one, LF when none has.
    std::string line_end() const {
        for (const Line& line : lines)
            if (!line.ending.empty()) return line.ending;
        return "\n";
    }
};

// A character of the file's text: ASCII, a control byte the engine passes on, or a double-byte
// character of the file's encoding (a Shift-JIS trail byte may be '\\').
std::string character(FuzzedDataProvider& input, bool utf8) {
    static const char* const kSjis[] = {"\x82\xa0", "\x95\x5c", "\x83\x41", "\x81\x40"};
    static const char* const kUtf8[] = {"\xe3\x81\x82", "\xe8\xa1\xa8", "\xef\xbd\xb1"};
    switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0:
            return "\r";
        case 1:
            return std::string(1, '\0');
        case 2:
            return "\t";
        case 3:
            return utf8 ? kUtf8[input.ConsumeIntegralInRange(0, 2)]
                        : kSjis[input.ConsumeIntegralInRange(0, 3)];
        default:
            return std::string(1, static_cast<char>(input.ConsumeIntegralInRange('0', 'z')));
    }
}

std::string line_text(FuzzedDataProvider& input, bool utf8) {
    std::string text;
    const int characters = input.ConsumeIntegralInRange(0, 12);
    for (int n = 0; n < characters; ++n) text += character(input, utf8);
    // Now and then a long line: its text repeated.
    if (!text.empty() && input.ConsumeIntegralInRange(0, 7) == 0) {
        const int times = input.ConsumeIntegralInRange(2, 400);
        const std::string once = text;
        for (int n = 1; n < times; ++n) text += once;
    }
    return text;
}

DataFile make_file(FuzzedDataProvider& input) {
    DataFile file;
    const bool utf8 = input.ConsumeBool();
    if (utf8 && input.ConsumeBool()) file.prefix = "\xef\xbb\xbf";
    const bool crlf = input.ConsumeBool();
    const int count = input.ConsumeIntegralInRange(0, 10);
    for (int n = 0; n < count; ++n) {
        Line line{line_text(input, utf8), crlf ? "\r\n" : "\n"};
        if (input.ConsumeIntegralInRange(0, 5) == 0) line.ending = crlf ? "\n" : "\r\n";
        // A CR that ends the text before an LF is the line end's.
        if (line.ending == "\n" && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.ending = "\r\n";
        }
        file.lines.push_back(line);
    }
    if (!file.lines.empty() && !file.lines.back().text.empty() && input.ConsumeBool())
        file.lines.back().ending.clear();
    if (input.ConsumeIntegralInRange(0, 3) == 0) {
        file.tail = "\x1a" + input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 8));
    }
    // The pieces: a length of at most 1022 bytes in the program, a few here so that they are
    // met at all.
    const std::size_t size = input.ConsumeBool() ? 1022 : input.ConsumeIntegralInRange(1, 9);
    auto at = static_cast<std::int32_t>(file.prefix.size());
    for (std::size_t l = 0; l < file.lines.size(); ++l) {
        const Line& line = file.lines[l];
        std::size_t from = 0;
        do {
            Piece piece;
            piece.line = l;
            piece.from = from;
            piece.to = line.text.size() - from > size ? from + size : line.text.size();
            piece.first = from == 0;
            piece.last = piece.to == line.text.size();
            piece.start = at;
            at += static_cast<std::int32_t>(piece.to - from);
            if (piece.last) at += static_cast<std::int32_t>(line.ending.size());
            piece.end = at;
            file.pieces.push_back(piece);
            from = piece.to;
        } while (from < line.text.size());
    }
    file.text_end = at;
    return file;
}

// The line a command writes: one or more lines, each ended by "\n".
std::string command_line(FuzzedDataProvider& input) {
    std::string line;
    const int lines = input.ConsumeIntegralInRange(1, 3);
    for (int n = 0; n < lines; ++n) {
        const int characters = input.ConsumeIntegralInRange(0, 6);
        for (int c = 0; c < characters; ++c)
            line += static_cast<char>(input.ConsumeIntegralInRange(' ', '~'));
        line += '\n';
    }
    return line;
}

// The change, with the pieces it names (-1: none; the anchor's, -1 at the end of the text).
struct Planned {
    Change change;
    int item = -1;
    int anchor = -1;
    std::string line;
};

void point_at(const DataFile& file, int piece, std::int32_t& start, std::int32_t& end) {
    start = piece < 0 ? file.text_end : file.pieces[piece].start;
    end = piece < 0 ? file.text_end : file.pieces[piece].end;
}

Planned plan(FuzzedDataProvider& input, const DataFile& file) {
    Planned planned;
    Change& change = planned.change;
    const int pieces = static_cast<int>(file.pieces.size());
    change.kind = static_cast<Change::Kind>(input.ConsumeIntegralInRange(0, 4));
    change.has_item = pieces > 0 && input.ConsumeIntegralInRange(0, 9) > 0;
    if (change.has_item) {
        planned.item = input.ConsumeIntegralInRange(0, pieces - 1);
        // An insert at the end of the text: its entry lies behind every line.
        if (change.kind == Change::Kind::insert && input.ConsumeIntegralInRange(0, 5) == 0)
            planned.item = -1;
        point_at(file, planned.item, change.item, change.item_end);
    }
    planned.line = command_line(input);
    change.line = planned.line.c_str();
    if (change.kind == Change::Kind::copy && planned.item >= 0) {
        change.place = static_cast<Change::Place>(input.ConsumeIntegralInRange(0, 2));
        // Behind the item or a later piece; in front of a later piece, or of the text's end.
        const int first = planned.item + (change.place == Change::Place::before_anchor ? 1 : 0);
        planned.anchor = first < pieces ? input.ConsumeIntegralInRange(first, pieces) : pieces;
        if (planned.anchor == pieces || change.place == Change::Place::at_end) planned.anchor = -1;
        if (change.place == Change::Place::after_anchor && planned.anchor < 0)
            planned.anchor = planned.item;
        point_at(file, planned.anchor, change.anchor, change.anchor_end);
    }
    return planned;
}

// The copy the change should give, built from the lines: what is written goes out piece by
// piece, a line of the change's own starting on a fresh line.
class Expected {
  public:
    Expected(const DataFile& file, const Planned& planned)
        : file_(file), planned_(planned), end_(file.line_end()), out_(file.prefix) {}

    std::string build() {
        const Change& change = planned_.change;
        for (int p = 0; p < static_cast<int>(file_.pieces.size()); ++p) piece(p);
        if (change.kind == Change::Kind::insert && planned_.item < 0) put_line(planned_.line);
        if (change.kind == Change::Kind::copy && planned_.anchor < 0) put_copy(false);
        return out_ + file_.tail;
    }

  private:
    void piece(int p) {
        const Piece& at = file_.pieces[p];
        const Change& change = planned_.change;
        const std::string& ending = file_.lines[at.line].ending;
        const bool is_item = p == planned_.item;
        const bool copy = change.kind == Change::Kind::copy;
        if (copy && p == planned_.anchor && change.place == Change::Place::before_anchor)
            put_copy(!at.first);
        if (!is_item || copy) {
            put_text(file_.text_of(at));
            if (at.last) put_text(ending);
            if (copy && p == planned_.anchor && change.place == Change::Place::after_anchor)
                put_copy(!at.last);
            return;
        }
        switch (change.kind) {
            case Change::Kind::insert:
                put_line(planned_.line);
                put_text(file_.text_of(at));
                if (at.last) put_text(ending);
                break;
            case Change::Kind::insert_after:
                put_text(file_.text_of(at));
                if (at.last) put_text(ending);
                put_line(planned_.line);
                break;
            case Change::Kind::replace:
                if (at.first && at.last) {
                    put_line(planned_.line);
                    break;
                }
                put_text(planned_.line.substr(0, planned_.line.find('\n')));
                if (at.last) put_text(ending);
                break;
            case Change::Kind::remove:
                if (at.last && !at.first) put_text(ending);
                break;
            case Change::Kind::copy:
                break;
        }
    }

    void put_text(const std::string& bytes) {
        if (bytes.empty()) return;
        out_ += bytes;
        const char last = bytes.back();
        open_ = last != '\n';
    }

    void put_line(const std::string& lines) {
        if (open_) out_ += end_;
        for (std::size_t from = 0; from < lines.size();) {
            const std::size_t newline = lines.find('\n', from);
            out_ += lines.substr(from, newline - from) + end_;
            from = newline + 1;
        }
        open_ = false;
    }

    // The item's piece again: inside a line its text alone, else on a line of its own, with
    // its line end if it has one.
    void put_copy(bool inside_line) {
        const Piece& source = file_.pieces[planned_.item];
        const std::string text = file_.text_of(source);
        if (inside_line) {
            out_ += text;
            return;
        }
        if (open_) out_ += end_;
        out_ += text;
        open_ = true;
        if (!source.last) {
            out_ += end_;
            open_ = false;
        } else if (!file_.lines[source.line].ending.empty()) {
            out_ += file_.lines[source.line].ending;
            open_ = false;
        }
    }

    const DataFile& file_;
    const Planned& planned_;
    std::string end_;
    std::string out_;
    bool open_ = false;  // what was written so far ends inside a line
};

std::string read_back(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const DataFile file = make_file(input);
    const Planned planned = plan(input, file);
    const std::string& in_path = scratch_path("changed_copy.dat");
    const std::string& out_path = scratch_path("changed_copy.$$$");
    const std::string before = file.bytes();
    write_scratch(in_path, before);

    TextFile in;
    TextFile out;
    FUZZ_CHECK(in.open(in_path.c_str(), "rt") && out.open(out_path.c_str(), "wt"), "");
    const ChangedCopyResult result = copy_with_change(in, out, planned.change);
    FUZZ_CHECK(out.close(), "");
    FUZZ_CHECK(result.error == 0, std::to_string(result.error));
    const std::string written = read_back(out_path);
    // Built only for a report: the checks take it only when they fail.
    const auto detail = [&] {
        return "file \"" + escaped(before) + "\", line \"" + escaped(planned.line) + "\", item " +
               std::to_string(planned.item) + ", anchor " + std::to_string(planned.anchor) +
               ", written \"" + escaped(written) + "\"";
    };
    if (!planned.change.has_item && planned.change.kind != Change::Kind::insert) {
        FUZZ_CHECK(!result.placed, detail());
        return 0;
    }
    FUZZ_CHECK(result.placed, detail());
    const std::string expected = Expected(file, planned).build();
    FUZZ_CHECK(written == expected, detail() + ", expected \"" + escaped(expected) + "\"");
    return 0;
}
