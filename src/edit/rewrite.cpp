#include "edit/rewrite.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "charset/visible_controls.h"
#include "console/conio.h"
#include "console/dos_file.h"
#include "console/dos_sys.h"
#include "console/translation.h"
#include "edit/replace_file.h"
#include "host/clock.h"
#include "host/file.h"
#include "host/signals.h"
#include "input/mymouse.h"
#include "menu/file_text.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "screen/menu_draw.h"

namespace {

// How long a rewrite waits for another zel's rewrite of the same file, or of a file with the same
// temporary name, to finish: far longer than a rewrite of the largest menu takes.
constexpr int kLockWaitMs = 10000;

// The one change, in positions of the data file as it was last loaded. The item and the anchor
// are pieces as the loader took them, [start, end): a line of 1023 bytes or more is several
// items, and a change acts on its own piece alone.
struct Change {
    enum class Kind { insert, insert_after, replace, remove, copy } kind = Kind::insert;
    bool has_item = false;  // insert without it: at the end
    std::int32_t item = 0;
    std::int32_t item_end = 0;
    const char* line = nullptr;  // insert and replace
    // Where the copy, or the line of insert_after, goes: behind the anchor's piece, in front of
    // it, or at the end.
    enum class Place { after_anchor, before_anchor, at_end } place = Place::at_end;
    std::int32_t anchor = 0;
    std::int32_t anchor_end = 0;
};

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

// Why a rewrite failed: the system's error, or a reason of zel's own.
enum class Why {
    system,      // `error` says why
    locked,      // another run held the lock all the while it was waited for
    stopped,     // the user stopped the wait for another run's lock
    in_the_way,  // the temporary name is taken by a file no rewrite may remove
};

// How a rewrite ended. A failure carries its reason and the names it is about.
struct Outcome {
    RewriteResult kind = RewriteResult::failed;
    int error = 0;
    Why why = Why::system;
    std::string temporary;  // the temporary file's name, and the data file's, in their directory
    std::string name;
};

Outcome ended(RewriteResult kind, int error = 0) {
    Outcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}
Outcome done() {
    return ended(RewriteResult::done);
}
Outcome changed() {
    return ended(RewriteResult::changed);
}
// A data file that is gone has changed as much as one replaced.
Outcome failed(int error) {
    return ended(error == ENOENT ? RewriteResult::changed : RewriteResult::failed, error);
}
Outcome failed(Why why, const RewriteTarget& target) {
    Outcome outcome = ended(RewriteResult::failed);
    outcome.why = why;
    outcome.temporary = target.temporary;
    outcome.name = target.name;
    return outcome;
}

bool same_as_loaded(const MenuContent& content, const TextFile& in, const char* path) {
    FileIdentity named;
    FileIdentity now;
    return identity_of(path, named) && in.identity_now(now) && named == content.loaded.identity &&
           now == content.loaded.identity;
}

// The messages end in "\n", which on the console keeps the column: each starts a fresh row.
void put_message(const char* text) {
    int length = static_cast<int>(std::strcspn(text, "\n"));
    cprintf("%.*s\r\n", length, text);
}

// The wait for a lock another run holds, in short looks. A wait as short as a rewrite takes
// goes unseen; a longer one says on the screen what it waits for, Esc stops it and Ctrl-C ends
// the run, and other keys are kept for what comes after it.
class LockWait {
  public:
    LockWait() : start_(monotonic_ms()) {}
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
    ~LockWait() {
        while (kept_count_ > 0) ungetch(kept_[--kept_count_]);
    }

    // One look more, after a pause; false when the wait is over without the lock: the time ran
    // out, or Esc stopped it. `what` names the file whose lock is waited for.
    bool go_on(const std::string& what) {
        const std::int64_t waited = monotonic_ms() - start_;
        if (waited < kUnseenMs) {
            pause_ms(kLookMs);
            return true;
        }
        if (!shown_) show(what);
        while (kbhit_within(kLookMs)) {
            const int key = getch();
            if (key == kCtrlC) dos_exit(kInterruptStatus);
            if (key == kEscape) {
                stopped_ = true;
                return false;
            }
            if (kept_count_ < kept_.size()) kept_[kept_count_++] = key;
        }
        return waited < kLockWaitMs;
    }
    Why why() const { return stopped_ ? Why::stopped : Why::locked; }

  private:
    static constexpr int kUnseenMs = 300;
    static constexpr int kLookMs = 20;
    static constexpr int kCtrlC = 3;
    static constexpr int kEscape = 27;

    void show(const std::string& what) {
        shown_ = true;
        clrscr();
        cprintf(screen_text("Waiting for another zel to finish rewriting %s.\r\n"), what.c_str());
        put_message(screen_text("   Esc: stop waiting\n"));
    }

    std::int64_t start_;
    std::array<int, kUngetRoom> kept_{};
    std::size_t kept_count_ = 0;
    bool shown_ = false;
    bool stopped_ = false;
};

// The data file's lock, waited for while another rewrite holds it. A look that finds it held
// is no failure of the file: its descriptor is asked, not the file's stream.
Outcome lock_data_file(const TextFile& in, const RewriteTarget& target, LockWait& wait) {
    while (!lock_exclusive(in.descriptor(), 0)) {
        if (errno != EWOULDBLOCK) return failed(errno);
        if (!wait.go_on(target.name)) return failed(wait.why(), target);
    }
    return done();
}

// The data file as a rewrite holds it: found, open, locked and holding what was loaded, with the
// wait that any further lock goes on.
struct HeldFile {
    RewriteTarget& target;
    TextFile& in;
    LockWait& wait;
};

// The copy with the change, then the replacement: by a rename, or, `over`, by writing the data
// file over.
Outcome rewrite_locked(const MenuContent& content, const Change& change, const HeldFile& held,
                       bool over) {
    RewriteTarget& target = held.target;
    TextFile& in = held.in;
    LockWait& wait = held.wait;
    // From the temporary file's creation to the replacement, a signal waits for the end.
    EndingSignalsDeferred deferred;
    FileRewrite rewrite(target, in, over);
    const auto keep_waiting = [&] { return wait.go_on(target.temporary); };
    switch (rewrite.start(content.loaded, keep_waiting, deferred)) {
        case FileRewrite::Start::ready:
            break;
        case FileRewrite::Start::changed:
            return changed();
        case FileRewrite::Start::failed:
            if (errno == EEXIST) return failed(Why::in_the_way, target);
            if (errno == EBUSY) return failed(wait.why(), target);
            return failed(errno);
    }
    TextFile& source = rewrite.source();
    // A BOM stays in front of the first line, whatever the change does to that line.
    const Cuts cuts{change.item, change.item_end, change.anchor, change.anchor_end};
    const std::int64_t text_start =
        skip_bom(source) ? static_cast<std::int64_t>(kUtf8Bom.size()) : 0;
    ChangedCopy lines(source, rewrite.destination(), text_start, cuts,
                      crlf_style(source, text_start));
    const bool placed = copy_with_change(lines, change);
    std::uint64_t hash = 0;
    std::int64_t length = 0;
    if (lines.error() != 0) return failed(lines.error());
    if (!source.content_hash(hash, length) || hash != content.loaded.hash ||
        length != content.loaded.length || !placed)
        return changed();
    if (!rewrite.sync()) return failed(errno);
    // Written over, the data file is no longer the one loaded; it stayed locked meanwhile.
    if (!rewrite.in_place() && !same_as_loaded(content, in, target.path.c_str())) return changed();
    if (!rewrite.finish()) return failed(errno);
    return done();
}

// Copies and replaces with the data file locked, so that two rewrites never interleave and the
// second one sees the first one's result; the file is checked to hold the loaded content under
// the lock, once before the copy (its identity) and once after it (every byte, hashed on the
// way), then its identity again just before the replacement. A name that cannot be renamed over
// is written over instead, as a file with several links is.
Outcome rewrite_file(const MenuContent& content, const Change& change) {
    if (!content.loaded.present) return changed();
    RewriteTarget target;
    if (!find_rewrite_target(content.data_file, target)) return failed(errno);
    TextFile in;
    if (!in.open(target.path.c_str(), "rt")) return failed(errno);
    LockWait wait;
    if (const Outcome locked = lock_data_file(in, target, wait); locked.kind != RewriteResult::done)
        return locked;
    if (!same_as_loaded(content, in, target.path.c_str())) return changed();
    const HeldFile held{target, in, wait};
    const Outcome renamed = rewrite_locked(content, change, held, false);
    if (renamed.kind != RewriteResult::failed || renamed.why != Why::system ||
        !FileRewrite::rename_refused(renamed.error) || !in.rewind())
        return renamed;
    return rewrite_locked(content, change, held, true);
}

bool plan_change(Menu& menu, Rewrite kind, const char* line, Change& change) {
    const int lev = menu.cursor.lev;
    const int i = menu.cursor.i;
    const bool on_item = cursor_on_item(menu);
    const bool parent_level = lev == 0;
    change.line = line;
    if (on_item) {
        change.has_item = true;
        change.item = menu.content.line_pos[lev][i];
        change.item_end = menu.content.piece_end[lev][i];
    }
    switch (kind) {
        case Rewrite::add:
            change.kind = Change::Kind::insert;
            if (!line) return false;
            // An empty child list: in front of the next parent, where its children would be.
            if (!on_item && !parent_level && lev < menu.content.entry_count[0]) {
                change.has_item = true;
                change.item = menu.content.line_pos[0][lev + 1];
                change.item_end = menu.content.piece_end[0][lev + 1];
            }
            return true;
        case Rewrite::add_child:
            if (!line) return false;
            change.kind = Change::Kind::insert;
            if (!on_item || !parent_level) return true;
            change.kind = Change::Kind::insert_after;
            if (i == std::min(menu.options.entry_limit, kLists) - 1)
                note_children_behind_the_limit(menu.content, i);
            change.item = menu.content.last_line_pos[i];
            change.item_end = menu.content.last_line_end[i];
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
                const int anchor = kind == Rewrite::copy_after ? i : menu.content.entry_count[lev];
                change.anchor = menu.content.line_pos[lev][anchor];
                change.anchor_end = menu.content.piece_end[lev][anchor];
            } else if (kind == Rewrite::copy_after && i < menu.content.entry_count[0]) {
                change.place = Change::Place::before_anchor;
                change.anchor = change.anchor_end = menu.content.line_pos[0][i + 1];
            }
            return true;
    }
    return false;
}

// Why the rewrite failed, on a line of its own: the system's words, or zel's own for a lock
// another run holds or a file left in the way, which the system's would not name.
void put_reason(const Outcome& outcome) {
    switch (outcome.why) {
        case Why::system:
            cprintf("%s\r\n", system_error_text(outcome.error).c_str());
            break;
        case Why::locked:
            put_message(screen_text("Another zel is rewriting this file.\n"));
            break;
        case Why::stopped:
            put_message(screen_text("Stopped waiting for the other zel's rewrite.\n"));
            break;
        case Why::in_the_way:
            cprintf(screen_text("%s is in the way: the file cannot be rewritten.\r\n"), outcome.temporary.c_str());
            cprintf(screen_text("Check its content, then put it back (mv %s %s) or remove it.\r\n"),
                    shell_word(outcome.temporary).c_str(), shell_word(outcome.name).c_str());
            break;
    }
}

// On the screen, not on standard output: that carries the chosen command to the caller.
void show_failure(const RewriteMessages& messages, const Outcome& outcome) {
    clrscr();
    put_message(messages.first);
    put_message(messages.second);
    put_reason(outcome);
    put_message("   ****   Hit Any Key *****\n");
    wait_for_any_key();
}

}  // namespace

bool cursor_on_item(const Menu& menu) {
    return menu.cursor.lev >= 0 && menu.cursor.lev < kLists && menu.cursor.i >= 1 &&
           menu.cursor.i < kLists && menu.cursor.i <= menu.content.entry_count[menu.cursor.lev];
}

void wait_for_any_key() {
    for (;;) {
        if (kbhit()) {
            if (getch() == 0) getch();  // an IBM key's scan code goes with it
            return;
        }
        for (char button : {kLeftButton, kRightButton}) {
            if (get_Button(button) == button_Down) {
                wait_ButtonUp(button);
                return;
            }
        }
    }
}

void redraw_menu(const Menu& menu) {
    clrscr();
    type_oya(menu);
    if (menu.cursor.lev != 0) ko_print(menu, menu.cursor.lev);
}

RewriteResult rewrite_data(Menu& menu, Rewrite kind, const char* line,
                           const RewriteMessages& messages) {
    std::string utf8_line;
    if (line && menu.content.encoding == TextEncoding::utf8) {
        shift_jis_to_utf8(line, utf8_line);
        line = utf8_line.c_str();
    }
    Change change;
    if (!plan_change(menu, kind, line, change)) {
        redraw_menu(menu);
        return RewriteResult::no_change;
    }
    const Outcome outcome = rewrite_file(menu.content, change);
    switch (outcome.kind) {
        case RewriteResult::done:
            clear_for_reload(menu.content, menu.options);
            read_data(menu.content, menu.options, menu.content.data_file);
            break;
        case RewriteResult::changed:
            reload_changed_data(menu.content, menu.options);
            break;
        case RewriteResult::failed:
            show_failure(messages, outcome);
            break;
        case RewriteResult::no_change:  // not a file's outcome: planned away above
            break;
    }
    redraw_menu(menu);
    return outcome.kind;
}
