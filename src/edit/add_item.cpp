// Adding an item: the text asked for on a cleared screen becomes a new line in front of the
// item under the cursor.
#include <cstdio>

#include "console/conio.h"
#include "console/translation.h"
#include "edit/edit_commands.h"
#include "edit/rewrite.h"
#include "menu/model.h"
#include "screen/menu_draw.h"

namespace {

constexpr int kTyped = 200;  // the size byte of the input buffer: 199 bytes of text

// The text typed behind the prompt "入力:", shown with the underline cursor; the first `typed`
// bytes of it are in `dd` already.
const char* read_text(const Options& options, char* dd, int typed) {
    textcolor(options.highlight_colour);
    gotoxy(1, wherey());
    cprintf("%s", screen_text("Text:"));
    _setcursortype(3);
    return cgets_typed(dd, typed);
}

// One round of the prompt; false when the file had changed and was loaded again instead, with
// the text typed left in `dd` for the next round.
bool add_once(Menu& menu, char* dd, int typed) {
    char new_line[kTyped + 4];  // "/", the text, the line end and the NUL
    clrscr();
    if (typed > 0) draw_reload_note(menu.options);
    gotoxy(1, 1);
    textcolor(menu.options.normal_colour);
    cprintf("%s", screen_text(" ---- Add entry ----   ( Add RET   Cancel Esc)\r\n"));
    bool child = false;
    if (menu.cursor.lev == 0) {
        cprintf("%s", screen_text("Added as a parent\r\n"));
        textcolor(menu.options.low_colour);
        cprintf("%s", screen_text("( Begin with \"/\" for a child. )\r\n"));
        const char* text = read_text(menu.options, dd, typed);
        if (*text == '\0') {
            type_oya(menu);
            return true;
        }
        std::snprintf(new_line, sizeof new_line, "%s\n", text);
        _setcursortype(0);
        child = new_line[0] == '/';
    } else {
        textcolor(menu.options.low_colour);
        cprintf(screen_text("- %10s - gets a child\n"), menu.content.item[0][menu.cursor.lev]);
        const char* text = read_text(menu.options, dd, typed);
        _setcursortype(0);
        if (*text == '\0') {
            type_oya(menu);
            ko_print(menu, menu.cursor.lev);
            return true;
        }
        std::snprintf(new_line, sizeof new_line, "/%s\n", text);
    }
    // A child line goes behind the children of the parent under the cursor, and the cursor to
    // the next parent.
    menu.content.reloaded_note = false;
    const bool stored =
        rewrite_data(menu, child ? Rewrite::add_child : Rewrite::add, new_line,
                     {screen_text("TEMP FILE cannot be opened. Nothing was added.\n"),
                      screen_text(kUseEditCommand)}) == RewriteResult::done;
    if (!stored && menu.content.reloaded_note) return false;
    if (child) ++menu.cursor.i;
    return true;
}

}  // namespace

// A change of the file found when storing loses nothing typed: the prompt comes back on the
// menu as loaded again, with the text, to store or to drop.
void add_item(Menu& menu) {
    char dd[kTyped + 3];
    dd[0] = static_cast<char>(kTyped);
    for (int typed = 0; !add_once(menu, dd, typed);) typed = static_cast<unsigned char>(dd[1]);
}
