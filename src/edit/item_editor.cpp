#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/conio.h"
#include "console/dos_file.h"
#include "console/translation.h"
#include "edit/command_screen.h"
#include "edit/edit_commands.h"
#include "edit/rewrite.h"
#include "edit/stored_line.h"
#include "input/mymouse.h"
#include "input_method/fep.h"
#include "lineedit/field_editor.h"
#include "menu/file_text.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "screen/menu_draw.h"

namespace {

enum class LineRead { ok, changed, too_long, holds_nul, outside_shift_jis };

// The item's line as the loader read it, in the Shift-JIS form the field editor works on. Not
// edited: a longer line than the editor holds (more than 511 bytes, or 511 without the line end,
// a last line that could not be given back with its "\n"); one with a NUL byte in it, which
// would end the edited line there; a line of a UTF-8 file with a character Shift-JIS cannot
// hold, which would come back as its mark.
LineRead read_item_line(const Menu& menu, char (&field_line)[kLineSize]) {
    TextFile file;
    char line[kFileLoaderLineSize];
    if (!open_loaded_data(menu.content, menu.content.data_file, file) ||
        !read_loaded_line(menu.content, file, menu.cursor.lev, menu.cursor.i, line))
        return LineRead::changed;
    const std::string_view text(line, static_cast<std::size_t>(file.gets_length()));
    const std::string form = shift_jis_text(text, menu.content.encoding);
    const std::size_t length = form.size();
    if (length > sizeof field_line - 1 || (length == sizeof field_line - 1 && form.back() != '\n'))
        return LineRead::too_long;
    if (std::strlen(line) != text.size()) return LineRead::holds_nul;
    if (menu.content.encoding == TextEncoding::utf8 && !holds_only_shift_jis(text))
        return LineRead::outside_shift_jis;
    std::memcpy(field_line, form.c_str(), length + 1);
    return LineRead::ok;
}

// The keyboard is tested first in every pass: a key already waiting decides at once. The left
// button or Enter answers 1, the right button or any other key 0.
int ask_store() {
    int y = -1;
    while (!kbhit() && y == -1) {
        if (get_Button(kLeftButton) == button_Down) {
            wait_ButtonUp(kLeftButton);
            y = 1;
        }
        if (get_Button(kRightButton) == button_Down) {
            wait_ButtonUp(kRightButton);
            y = 0;
        }
    }
    if (y == -1) {
        int c = getch();
        y = c == 13 ? 1 : 0;
    }
    return y;
}

// The line is not edited: the user reads why, answers with any key or button, and the menu
// comes back with the file untouched.
void refuse_edit(const Menu& menu, const char* reason) {
    _setcursortype(0);
    textcolor(menu.options.highlight_colour);
    gotoxy(1, 6);
    cprintf("%s", reason);
    cprintf("%s", screen_text(" Please use the EDIT command. _(._.)_\r\n"));
    textcolor(menu.options.low_colour);
    cprintf("   ****   Hit Any Key *****");
    wait_for_any_key();
    redraw_menu(menu);
}

// What was typed in a round that a change of the file stopped: the edited text, and the line
// it was made from.
struct Typed {
    std::string text;
    std::uint64_t sum = 0;  // of the line, as the loader read it
};

// After the reload, the cursor goes to the entry whose line is the one edited, where the cursor
// was or else the first anywhere; it stays when the file no longer holds that line.
void find_entry_again(Menu& menu, std::uint64_t sum) {
    if (cursor_on_item(menu) && menu.content.line_hash[menu.cursor.lev][menu.cursor.i] == sum)
        return;
    for (int l = 0; l <= menu.content.entry_count[0] && l < kLists; ++l) {
        for (int k = 1; k <= menu.content.entry_count[l]; ++k) {
            if (menu.content.line_hash[l][k] != sum) continue;
            menu.cursor.lev = l;
            menu.cursor.i = k;
            return;
        }
    }
}

enum class Round { done, file_changed };

void draw_editor_heading(const Options& options) {
    gotoxy(1, 1);
    textcolor(options.normal_colour);
    cprintf("%s",
            screen_text(" ---- Edit entry:-------------------------------------------------\r\n"));
    cprintf("%s",
            screen_text(" Delete a char: <R>+<R>  Overwrite/insert: <R>  End editing: <L> \r\n"));
    cprintf("%s",
            screen_text(" Field[add:<R<L>> copy:<R<L><L>> del<R<L><L><L>>] FEP:<M>or<L<R>>\r\n"));
    cprintf("%s",
            screen_text(" ---- Keys: cancel Esc  end editing RET ---------------------------\r\n"));
    textcolor(options.highlight_colour);
    gotoxy(18, 1);
    cprintf("%s", options.title_replacement);
}

// A line the field editor cannot hold is refused, with the reason; true when it was.
bool refused_for(const Menu& menu, LineRead read) {
    if (read == LineRead::holds_nul) {
        refuse_edit(
            menu, screen_text(" This line holds a NUL character (00h) and cannot be edited.\r\n"));
        return true;
    }
    if (read == LineRead::outside_shift_jis) {
        refuse_edit(
            menu,
            screen_text(" This line holds a character Shift-JIS lacks and cannot be edited.\r\n"));
        return true;
    }
    return false;
}

void draw_store_question(const Options& options, const char* edited) {
    gotoxy(1, 10);
    clreol();
    textcolor(options.highlight_colour);
    cprintf(screen_text("Data: %s\n"), edited);
    for (int row = 11; row <= 13; ++row) {
        gotoxy(1, row);
        clreol();
    }
    gotoxy(1, 11);
    textcolor(options.low_colour);
    cprintf("%s", screen_text(" The edited line is stored.\r\n"));
    cprintf("%s", screen_text(" ( Store <L> or RET   Do not store <R> or AnyKey)"));
}

// One round of the editor on the entry under the cursor, from `typed` (the text edited in a
// round before, to go on with) or else from its line.
Round edit_once(Menu& menu, Typed& typed) {
    char field_line[kLineSize] = {};
    clrscr();
    if (!typed.text.empty()) draw_reload_note(menu.options);
    draw_editor_heading(menu.options);

    LineRead read = read_item_line(menu, field_line);
    if (read == LineRead::changed) {
        reload_changed_data(menu.content, menu.options);
        if (!typed.text.empty()) find_entry_again(menu, typed.sum);
        return Round::file_changed;
    }
    if (refused_for(menu, read)) return Round::done;
    const std::string original = field_line;
    const std::uint64_t sum = menu.content.line_hash[menu.cursor.lev][menu.cursor.i];
    if (!typed.text.empty() && typed.text.size() < sizeof field_line)
        std::memcpy(field_line, typed.text.c_str(), typed.text.size() + 1);
    _setcursortype(3);
    if (read == LineRead::too_long ||
        !field_editor(menu.options, menu.content.data_file, field_line, sizeof field_line)) {
        refuse_edit(
            menu,
            screen_text(
                " This line is beyond the editor (510 bytes, 20 words, 60 bytes a word).\r\n"));
        return Round::done;
    }
    fep_force_off();
    _setcursortype(0);
    if (field_line[0] == '\0') {  // Esc: nothing to store
        redraw_menu(menu);
        return Round::done;
    }

    draw_store_question(menu.options, field_line);

    // An edit that changed nothing writes nothing; the blanks it did not touch stay.
    std::string line;
    if (ask_store() == 0 || !stored_line(original, field_line, line)) {
        redraw_menu(menu);
        return Round::done;
    }
    menu.content.reloaded_note = false;
    if (rewrite_data(menu, Rewrite::edit, line.c_str(),
                     {screen_text(" TEMP FILE cannot be opened. Nothing was changed.\n"),
                      screen_text(" Please use the EDIT command. _(._.)_\n")}) ==
            RewriteResult::done ||
        !menu.content.reloaded_note)
        return Round::done;
    typed = {field_line, sum};
    find_entry_again(menu, sum);
    return Round::file_changed;
}

}  // namespace

// A change of the file found when storing loses nothing typed: the editor comes back on the
// menu as loaded again, on the entry whose line was edited (or the one under the cursor when
// the line itself changed), with the text, to store or to drop.
void item_editor(Menu& menu) {
    Typed typed;
    // With the cursor on no item there is no line of its own: a stale position would edit
    // another line of the file.
    while (cursor_on_item(menu)) {
        if (edit_once(menu, typed) == Round::done) return;
        // Changed before anything was typed: the menu as it is now.
        if (typed.text.empty()) return redraw_menu(menu);
    }
    if (!typed.text.empty()) redraw_menu(menu);
}
