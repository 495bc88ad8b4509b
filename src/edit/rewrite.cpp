/*
 * Turns an editing command at the menu cursor into one change of the data file and brings the menu
 * back in step with it. rewrite_data first puts the line into the file's encoding, then
 * plan_change translates command and cursor into positions taken from the loaded model. The plan
 * goes to rewrite_file, with LockWaitKeys handling screen and keyboard during a wait for another
 * run. The outcome decides between a reload and a failure message, and the menu is redrawn in
 * either case.
 */
#include "edit/rewrite.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "charset/text_encoding.h"
#include "console/conio.h"
#include "console/dos_sys.h"
#include "console/translation.h"
#include "edit/command_screen.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "store/changed_copy.h"
#include "store/rewrite_file.h"

namespace {

// The wait for another run's lock as the user meets it: what it waits for on the screen, Esc
// stops it and Ctrl-C ends the run, and other keys are kept for what comes after it.
class LockWaitKeys : public LockWaitScreen {
  public:
    LockWaitKeys() = default;
    LockWaitKeys(const LockWaitKeys&) = delete;
    LockWaitKeys& operator=(const LockWaitKeys&) = delete;
    // Keys go back last first: a, b, c typed are pushed as c, b, a, so that a is the next one
    // read.
    ~LockWaitKeys() override {
        while (kept_count_ > 0) ungetch(kept_[--kept_count_]);
    }

    void show(const std::string& what) override {
        clrscr();
        cprintf(screen_text("Waiting for another zel to finish rewriting %s.\r\n"), what.c_str());
        put_message(screen_text("   Esc: stop waiting\n"));
    }

    bool watch(int ms) override {
        // Each key starts the wait of `ms` afresh, so true means a full interval went by without a
        // key.
        while (kbhit_within(static_cast<unsigned>(ms))) {
            const int key = getch();
            if (key == kCtrlC) dos_exit(kInterruptStatus);
            if (key == kEscape) return false;
            // Keys beyond kUngetRoom are dropped, which keeps the array in bounds.
            if (kept_count_ < kept_.size()) kept_[kept_count_++] = key;
        }
        return true;
    }

  private:
    static constexpr int kCtrlC = 3;
    static constexpr int kEscape = 27;

    std::array<int, kUngetRoom> kept_{};
    std::size_t kept_count_ = 0;
};

// The keys kept during a wait are given back before anything else reads keys.
Outcome rewrite_watched(const MenuContent& content, const Change& change) {
    LockWaitKeys keys;
    return rewrite_file(content, change, keys);
}

// False means there is nothing to write, and rewrite_data then leaves the file alone.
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
                // With the cursor in the empty list of parent 2 of 5, the line goes in front of
                // parent 3; behind the last parent there is no such line, and has_item stays
                // unset.
                change.has_item = true;
                change.item = menu.content.line_pos[0][lev + 1];
                change.item_end = menu.content.piece_end[0][lev + 1];
            }
            return true;
        case Rewrite::add_child:
            if (!line) return false;
            change.kind = Change::Kind::insert;
            // On a child entry this remains an insert at that entry's line, as for add.
            if (!on_item || !parent_level) return true;
            change.kind = Change::Kind::insert_after;
            // True for the last parent the lists may hold: with a limit of 20 below kLists, i is
            // 19. The call must precede the two reads of the content that follow.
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
                // The cursor is on an item here, so the list is not empty and its entry_count is a
                // valid index.
                const int anchor = kind == Rewrite::copy_after ? i : menu.content.entry_count[lev];
                change.anchor = menu.content.line_pos[lev][anchor];
                change.anchor_end = menu.content.piece_end[lev][anchor];
            } else if (kind == Rewrite::copy_after && i < menu.content.entry_count[0]) {
                change.place = Change::Place::before_anchor;
                // The next parent's start serves as both ends, an empty range: a copy of parent 2
                // lands behind its children, right before parent 3.
                change.anchor = change.anchor_end = menu.content.line_pos[0][i + 1];
            }
            return true;
    }
    return false;
}

}  // namespace

RewriteResult rewrite_data(Menu& menu, Rewrite kind, const char* line,
                           const RewriteMessages& messages) {
    // Declared outside the branch because `line` points into it until the rewrite has returned.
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
    const Outcome outcome = rewrite_watched(menu.content, change);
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
    // Comes after show_failure, so the redraw does not wipe the reason before the user has seen
    // it.
    redraw_menu(menu);
    return outcome.kind;
}
