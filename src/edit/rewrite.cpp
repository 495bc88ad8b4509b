#include "edit/rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/conio.h"
#include "console/dos_file.h"
#include "edit/replace_file.h"
#include "menu/file_text.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "screen/menu_draw.h"

namespace {

// Lines are read in pieces of this size; every rule still acts on whole lines.
constexpr int kPieceSize = kLineSize;

// The one change, in positions of the data file as it was last loaded. A line is "the line of
// Q" when it is the first line that ends behind Q.
struct Change {
    enum class Kind { insert, replace, remove, copy } kind = Kind::insert;
    bool has_item = false;  // insert without it: at the end
    std::int32_t item = 0;
    const char* line = nullptr;  // insert and replace
    // Where the copy goes: behind the anchor's line, in front of it, or at the end.
    enum class Place { after_anchor, before_anchor, at_end } place = Place::at_end;
    std::int32_t anchor = 0;
};

// A piece of a line as gets gives it, NUL-terminated. The bytes behind the terminator are kept
// non-zero, so that the terminator is the buffer's last NUL and a NUL byte of the file inside
// the piece shows.
struct Piece {
    char text[kPieceSize];
    std::size_t length = 0;
    Piece() { std::memset(text, 1, sizeof text); }
};

class LineCopy {
  public:
    LineCopy(TextFile& in, TextFile& out) : in_(in), out_(out) {}

    // Reads the next whole line and leaves the position behind it; false at the end.
    bool next() {
        start_ = in_.getpos();
        if (!read(first_)) return false;
        pieces_ = 1;
        if (!ends_line(first_)) {
            while (read(rest_)) {
                ++pieces_;
                if (ends_line(rest_)) break;
            }
        }
        end_ = in_.getpos();
        return true;
    }
    std::int32_t start() const { return start_; }
    std::int32_t end() const { return end_; }

    void write_current() {
        if (pieces_ == 1) {
            end_open_line();
            put(first_.text, first_.length);
        } else {
            write_range(start_, end_);
        }
    }

    // A line read earlier, read again from the file so that memory stays constant.
    void write_range(std::int32_t from, std::int32_t to) {
        std::int32_t back = in_.getpos();
        bool ok = in_.setpos(from);
        end_open_line();
        while (ok && in_.getpos() < to && read(rest_)) put(rest_.text, rest_.length);
        if (!ok || in_.getpos() != to || !in_.setpos(back)) failed_ = true;
    }

    // A line of the command's own; it always ends in a line end.
    void write_line(const char* text) {
        end_open_line();
        put(text, std::strlen(text));
        end_open_line();
    }

    bool failed() const { return failed_; }

  private:
    // A NUL byte in a line can be neither told from a piece's end nor written back: a file
    // holding one is not rewritten, rather than losing what follows it.
    bool read(Piece& piece) {
        piece.text[piece.length] = 1;
        const std::int32_t before = in_.getpos();
        if (!in_.gets(piece.text, kPieceSize)) {
            piece.length = 0;
            piece.text[0] = '\0';
            return false;
        }
        piece.length = std::strlen(piece.text);
        // The terminator lies within the bytes taken (less the CRs dropped): any NUL between
        // the first one and there came from the file.
        const auto taken = std::min<std::size_t>(in_.getpos() - before, kPieceSize - 1);
        if (piece.length < taken &&
            std::memchr(piece.text + piece.length + 1, 0, taken - piece.length) != nullptr) {
            failed_ = true;
            std::memset(piece.text, 1, kPieceSize);
            piece.length = 0;
            piece.text[0] = '\0';
        }
        return true;
    }

    static bool ends_line(const Piece& piece) {
        return piece.length > 0 && piece.text[piece.length - 1] == '\n';
    }

    // Only the file's last line can lack its line end; a line written behind it gets one
    // first, so that it stands on a line of its own.
    void end_open_line() {
        if (open_line_) put("\n", 1);
    }

    void put(const char* text, std::size_t length) {
        if (length == 0) return;
        if (!out_.puts(text)) failed_ = true;
        open_line_ = text[length - 1] != '\n';
    }

    TextFile& in_;
    TextFile& out_;
    Piece first_;
    Piece rest_;
    int pieces_ = 0;
    std::int32_t start_ = 0;
    std::int32_t end_ = 0;
    bool open_line_ = false;
    bool failed_ = false;
};

// The copy loop: every line written as read except where the change applies. False when the
// change found no place (the file no longer holds the entry's line) or a write failed.
bool copy_with_change(TextFile& in, TextFile& out, const Change& change) {
    using Kind = Change::Kind;
    using Place = Change::Place;
    LineCopy lines(in, out);
    bool found = false;
    bool copied = false;
    std::int32_t source_start = 0;
    std::int32_t source_end = 0;
    while (lines.next()) {
        bool is_item = change.has_item && !found && change.item < lines.end();
        if (change.kind == Kind::copy && found && !copied && change.place == Place::before_anchor &&
            change.anchor < lines.end()) {
            lines.write_range(source_start, source_end);
            copied = true;
        }
        if (is_item) found = true;
        switch (change.kind) {
            case Kind::insert:
                if (is_item) lines.write_line(change.line);
                lines.write_current();
                break;
            case Kind::replace:
                if (is_item) {
                    lines.write_line(change.line);
                } else {
                    lines.write_current();
                }
                break;
            case Kind::remove:
                if (!is_item) lines.write_current();
                break;
            case Kind::copy:
                lines.write_current();
                if (is_item) {
                    source_start = lines.start();
                    source_end = lines.end();
                }
                if (found && !copied && change.place == Place::after_anchor &&
                    change.anchor < lines.end()) {
                    lines.write_range(source_start, source_end);
                    copied = true;
                }
                break;
        }
    }
    if (change.kind == Kind::insert && !found) {
        lines.write_line(change.line);
        found = true;
    }
    if (change.kind == Kind::copy && found && !copied) lines.write_range(source_start, source_end);
    return found && !lines.failed();
}

// The data file is replaced only by a complete, synced copy; on any failure it stays as it
// was and no temporary file is left.
bool rewrite_file(const Change& change) {
    RewriteTarget target;
    if (!find_rewrite_target(menu.data_file, target)) return false;
    TextFile in;
    if (!in.open(target.path.c_str(), "rt")) return false;
    if (!clear_stale_temporary(target.temporary)) return false;
    TextFile out;
    if (!out.create_new(target.temporary.c_str(), target.permissions)) return false;
    keep_owner(target);
    // A BOM stays in front of the first line, whatever the change does to that line.
    const bool bom = skip_bom(in);
    bool ok =
        (!bom || out.puts(std::string(kUtf8Bom).c_str())) && copy_with_change(in, out, change);
    ok = read_to_end(target.path, in.getpos()) && ok;
    ok = out.sync() && ok;
    ok = out.close() && ok;
    in.close();
    if (ok && replace_with(target.temporary, target.path)) return true;
    remove_temporary(target.temporary);
    return false;
}

bool plan_change(Rewrite kind, const char* line, Change& change) {
    const int lev = menu.lev;
    const int i = menu.i;
    const bool on_item = cursor_on_item();
    const bool parent_level = lev == 0;
    change.line = line;
    if (on_item) {
        change.has_item = true;
        change.item = menu.i_fp[lev][i];
    }
    switch (kind) {
        case Rewrite::add:
            change.kind = Change::Kind::insert;
            if (!line) return false;
            // An empty child list: in front of the next parent, where its children would be.
            if (!on_item && !parent_level && lev < menu.l_max[0]) {
                change.has_item = true;
                change.item = menu.i_fp[0][lev + 1];
            }
            return true;
        case Rewrite::edit:
            change.kind = Change::Kind::replace;
            return on_item && line;
        case Rewrite::remove:
            change.kind = Change::Kind::remove;
            return on_item;
        case Rewrite::copy_after:
        case Rewrite::copy_to_end:
            change.kind = Change::Kind::copy;
            if (!on_item) return false;
            if (!parent_level) {
                change.place = Change::Place::after_anchor;
                change.anchor =
                    kind == Rewrite::copy_after ? change.item : menu.i_fp[lev][menu.l_max[lev]];
            } else if (kind == Rewrite::copy_after && i < menu.l_max[0]) {
                change.place = Change::Place::before_anchor;
                change.anchor = menu.i_fp[0][i + 1];
            }
            return true;
    }
    return false;
}

// The messages end in "\n", which on the console keeps the column: each starts a fresh row.
void put_message(const char* text) {
    int length = static_cast<int>(std::strcspn(text, "\n"));
    cprintf("%.*s\r\n", length, text);
}

// On the screen, not on standard output: that carries the chosen command to the caller.
void show_failure(const RewriteMessages& messages) {
    clrscr();
    put_message(messages.first);
    put_message(messages.second);
    put_message("   ****   Hit Any Key *****\n");
    while (!kbhit()) {
    }
    char answer[3] = {0, 0, 0};  // size byte 0: nothing is taken, Enter ends
    cgets(answer);
}

}  // namespace

bool cursor_on_item() {
    return menu.lev >= 0 && menu.lev < kLists && menu.i >= 1 && menu.i < kLists &&
           menu.i <= menu.l_max[menu.lev];
}

void redraw_menu() {
    clrscr();
    type_oya();
    if (menu.lev != 0) ko_print(menu.lev);
}

bool rewrite_data(Rewrite kind, const char* line, const RewriteMessages& messages) {
    std::string utf8_line;
    if (line && menu.encoding == TextEncoding::utf8) {
        shift_jis_to_utf8(line, utf8_line);
        line = utf8_line.c_str();
    }
    Change change;
    if (!plan_change(kind, line, change)) {
        redraw_menu();
        return false;
    }
    if (!rewrite_file(change)) {
        show_failure(messages);
        redraw_menu();
        return false;
    }
    clear_for_reload();
    read_data(menu.data_file);
    redraw_menu();
    return true;
}
