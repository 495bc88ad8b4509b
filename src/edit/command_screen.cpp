#include "edit/command_screen.h"

#include <cstring>

#include "charset/visible_controls.h"
#include "console/conio.h"
#include "console/dos_sys.h"
#include "console/translation.h"
#include "input/mymouse.h"
#include "screen/menu_draw.h"
#include "store/rewrite_file.h"

namespace {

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
            cprintf(screen_text("%s is in the way: the file cannot be rewritten.\r\n"),
                    outcome.temporary.c_str());
            cprintf(screen_text("Check its content, then put it back (mv %s %s) or remove it.\r\n"),
                    shell_word(outcome.temporary).c_str(), shell_word(outcome.name).c_str());
            break;
    }
}

}  // namespace

// On the screen, not on standard output: that carries the chosen command to the caller.
void show_failure(const RewriteMessages& messages, const Outcome& outcome) {
    clrscr();
    put_message(messages.first);
    put_message(messages.second);
    put_reason(outcome);
    put_message("   ****   Hit Any Key *****\n");
    wait_for_any_key();
}

// The messages end in "\n", which on the console keeps the column: each starts a fresh row.
void put_message(const char* text) {
    int length = static_cast<int>(std::strcspn(text, "\n"));
    cprintf("%.*s\r\n", length, text);
}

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
