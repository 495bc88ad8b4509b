#include "store/changed_copy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "charset/text_encoding.h"
#include "console/dos_file.h"
#include "menu/file_text.h"

namespace {

// A unit of the file in raw byte offsets, [start, end): a line with its line end, or a part of
// one that a piece boundary ends or begins.
struct Line {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t text_end = 0;  // where its line end begins, or its end
    bool line_end = false;
    bool starts_line = true;  // no part of its line lies in front of it
    bool at_cut = false;      // a piece boundary ends it inside its line
    bool ends_line() const { return line_end || !at_cut; }
};

// The piece boundaries the change needs as unit boundaries.
using Cuts = std::array<std::int64_t, 4>;

// The copy of the data file with the one change: every byte not changed is copied as it is (a CR
// inside a line, a NUL, the 1Ah byte and all behind it included), and the lines the change writes
// get the file's own line end. The loader's lines end at the 1Ah byte; the change acts on them.
class ChangedCopy {
  public:
    // The text begins at `text_start` (behind a BOM, which goes out first, as it is).
    ChangedCopy(TextFile& in, TextFile& out, std::int64_t text_start, const Cuts& cuts, bool crlf)
        : in_(in),
          out_(out),
          cuts_(cuts),
          scanned_(text_start),
          decided_(text_start),
          crlf_(crlf) {}

    // Scans the next line up to the 1Ah byte; false at the end of the text. The lines in front
    // of it are decided: they go out in large runs, at the latest before the read buffer is
    // filled again, and in front of anything the change writes.
    bool next_line(Line& line) {
        decided_ = scanned_;
        decided_line_end_ = last_line_end_;
        line = Line{};
        line.start = scanned_;
        line.starts_line = last_line_end_;
        std::int64_t cut = next_cut();
        while (!text_ended_) {
            const std::string_view bytes = in_.peek();
            if (bytes.empty()) break;
            std::size_t run = bytes.size();
            if (cut - scanned_ < static_cast<std::int64_t>(run))
                run = static_cast<std::size_t>(cut - scanned_);
            if (auto* newline = static_cast<const char*>(std::memchr(bytes.data(), '\n', run)))
                run = static_cast<std::size_t>(newline - bytes.data()) + 1;
            if (auto* eot = static_cast<const char*>(std::memchr(bytes.data(), kEndOfText, run))) {
                advance(bytes, static_cast<std::size_t>(eot - bytes.data()));
                text_ended_ = true;
                break;
            }
            const char before_end = run >= 2 ? bytes[run - 2] : last_byte_;
            advance(bytes, run);
            if (bytes[run - 1] == '\n') {
                line.line_end = true;
                const std::int64_t length =
                    before_end == '\r' && scanned_ - 2 >= line.start ? 2 : 1;
                line.text_end = scanned_ - length;
                break;
            }
            if (scanned_ == cut) {
                // A piece that only its line end follows ends its line: the unit takes it.
                if (in_.line_goes_on()) {
                    line.at_cut = true;
                    break;
                }
                cut = next_cut();
            }
            keep_decided();
        }
        if (!line.line_end && scanned_ == line.start) {
            text_ended_ = true;
            keep_decided();
            return false;
        }
        line.end = scanned_;
        if (!line.line_end) line.text_end = line.end;
        last_line_end_ = line.line_end;
        return true;
    }

    // The line just scanned is written as it is, now.
    void keep_through(const Line& line) { keep_to(line.end, line.line_end); }
    // The line just scanned is not written.
    void drop(const Line& line) {
        keep_decided();
        kept_ = line.end;
    }
    // The unit just scanned is not written, but for the line end of a line it does not begin.
    void drop_piece(const Line& line) {
        keep_decided();
        kept_ = line.starts_line ? line.end : line.text_end;
    }

    // Text of the command's own inside a line: no line end before or after it.
    void put_text(const char* text) {
        keep_decided();
        out_.write(text, std::strcspn(text, "\n"));
    }

    // A line of the command's own, on a line of its own, in front of the line just scanned.
    void put_line(const char* text) {
        keep_decided();
        end_open_line();
        for (const char* at = text; *at != '\0';) {
            const char* newline = std::strchr(at, '\n');
            const std::size_t length =
                newline ? static_cast<std::size_t>(newline - at) : std::strlen(at);
            out_.write(at, length);
            put_line_end();
            if (!newline) break;
            at = newline + 1;
        }
        open_line_ = false;
    }

    // A unit of the file written once more: inside a line, `inside_line`, its bytes without a
    // line end; elsewhere on a line of its own.
    void put_copy(const Line& line, bool inside_line) {
        keep_decided();
        if (inside_line) {
            if (!in_.copy_range(line.start, line.text_end, out_)) failed_ = true;
            return;
        }
        end_open_line();
        if (!in_.copy_range(line.start, line.end, out_)) failed_ = true;
        open_line_ = !line.line_end;
        if (line.at_cut) {
            put_line_end();
            open_line_ = false;
        }
    }

    // The rest of the file from the end of the text on, as it is.
    void finish() {
        keep_decided();
        for (std::string_view bytes = in_.peek(); !bytes.empty(); bytes = in_.peek()) {
            out_.write(bytes.data(), bytes.size());
            in_.skip(bytes.size());
        }
    }

    // The errno of the first read or write that failed, 0 when none did.
    int error() const {
        if (in_.error() != 0) return in_.error();
        if (out_.error() != 0) return out_.error();
        return failed_ ? EIO : 0;
    }

  private:
    void advance(std::string_view bytes, std::size_t run) {
        if (run > 0) last_byte_ = bytes[run - 1];
        in_.skip(run);
        scanned_ += static_cast<std::int64_t>(run);
    }

    void keep_decided() { keep_to(decided_, decided_line_end_); }

    std::int64_t next_cut() const {
        std::int64_t cut = INT64_MAX;
        for (std::int64_t c : cuts_)
            if (c > scanned_ && c < cut) cut = c;
        return cut;
    }

    // The bytes up to `offset`, which ends a line when `line_end` is set, go out as they are.
    void keep_to(std::int64_t offset, bool line_end) {
        if (offset <= kept_) return;
        if (!in_.copy_range(kept_, offset, out_)) failed_ = true;
        kept_ = offset;
        open_line_ = !line_end;
    }

    void put_line_end() { out_.write(crlf_ ? "\r\n" : "\n", crlf_ ? 2 : 1); }

    // Only the text's last line can lack its line end; a line written behind it gets one first.
    void end_open_line() {
        if (open_line_) put_line_end();
    }

    TextFile& in_;
    TextFile& out_;
    Cuts cuts_;
    std::int64_t scanned_ = 0;  // lines are known up to here
    std::int64_t decided_ = 0;  // what is to become of the bytes is known up to here
    std::int64_t kept_ = 0;     // written or dropped up to here
    bool decided_line_end_ = true;
    bool last_line_end_ = true;
    bool text_ended_ = false;
    bool open_line_ = false;  // the bytes written so far end inside a line
    bool crlf_ = false;
    char last_byte_ = '\0';
    bool failed_ = false;
};

// The file's own line end, taken from the text's first one: CR LF or LF, LF for a text without
// any. The file is left at `text_start`.
bool crlf_style(TextFile& in, std::int64_t text_start) {
    bool crlf = false;
    char last = '\0';
    for (std::string_view bytes = in.peek(); !bytes.empty(); bytes = in.peek()) {
        const std::size_t text = std::min(bytes.find(kEndOfText), bytes.size());
        const std::size_t newline = bytes.substr(0, text).find('\n');
        if (newline != std::string_view::npos) {
            crlf = (newline > 0 ? bytes[newline - 1] : last) == '\r';
            break;
        }
        if (text < bytes.size()) break;
        last = bytes.back();
        in.skip(bytes.size());
    }
    in.setpos(static_cast<std::int32_t>(text_start));
    return crlf;
}

// The copy loop: every unit written as read except where the change applies. False when the
// change found no place (the file no longer holds the entry's line).
bool copy_with_change(ChangedCopy& lines, const Change& change) {
    using Kind = Change::Kind;
    using Place = Change::Place;
    bool found = false;
    bool copied = false;
    Line source;
    for (Line line; lines.next_line(line);) {
        const bool is_item = change.has_item && !found && change.item < line.end;
        if (change.kind == Kind::copy && found && !copied && change.place == Place::before_anchor &&
            change.anchor < line.end) {
            lines.put_copy(source, !line.starts_line);
            copied = true;
        }
        if (is_item) found = true;
        if (!is_item && change.kind != Kind::copy) continue;
        switch (change.kind) {
            case Kind::insert:
                lines.put_line(change.line);
                break;
            case Kind::insert_after:
                lines.keep_through(line);
                lines.put_line(change.line);
                break;
            case Kind::replace:
                // A whole line gets the file's line end; a piece keeps what its line has.
                if (line.starts_line && line.ends_line()) {
                    lines.put_line(change.line);
                    lines.drop(line);
                } else {
                    lines.put_text(change.line);
                    lines.drop_piece(line);
                }
                break;
            case Kind::remove:
                lines.drop_piece(line);
                break;
            case Kind::copy:
                if (is_item) source = line;
                if (found && !copied && change.place == Place::after_anchor &&
                    change.anchor < line.end) {
                    lines.keep_through(line);
                    lines.put_copy(source, line.at_cut);
                    copied = true;
                }
                break;
        }
    }
    if (change.kind == Kind::insert && !found) {
        lines.put_line(change.line);
        found = true;
    }
    if (change.kind == Kind::copy && found && !copied) lines.put_copy(source, false);
    lines.finish();
    return found;
}

}  // namespace

ChangedCopyResult copy_with_change(TextFile& in, TextFile& out, const Change& change) {
    const Cuts cuts{change.item, change.item_end, change.anchor, change.anchor_end};
    const std::int64_t text_start = skip_bom(in) ? static_cast<std::int64_t>(kUtf8Bom.size()) : 0;
    ChangedCopy lines(in, out, text_start, cuts, crlf_style(in, text_start));
    ChangedCopyResult result;
    result.placed = copy_with_change(lines, change);
    result.error = lines.error();
    return result;
}
