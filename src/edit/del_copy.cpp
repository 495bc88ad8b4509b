// Deleting and copying the item under the cursor, each confirmed with a mouse button.
#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "edit/edit_commands.h"
#include "edit/rewrite.h"
#include "input/mymouse.h"
#include "menu/model.h"

namespace {

enum class Choice { none, left, right };

// Both buttons down together: the right one's choice stands if it is still down once the left
// one is up. Keys typed meanwhile stay waiting for the selection loop. Without a mouse nothing
// could end the wait: the command is declined.
Choice button_wait() {
    if (!mouse_present) return Choice::none;
    for (;;) {
        bool left = false;
        if (get_Button(1) == button_Down) {
            wait_ButtonUp(1);
            left = true;
        }
        if (get_Button(2) == button_Down) {
            wait_ButtonUp(2);
            return Choice::right;
        }
        if (left) return Choice::left;
    }
}

// The question's heading and the item's label on a cleared screen; false, with the menu
// redrawn, when the cursor names no item (an empty list).
bool ask_about_item(const char* heading) {
    if (!cursor_on_item()) {
        redraw_menu();
        return false;
    }
    clrscr();
    gotoxy(1, 1);
    textcolor(menu.c_normal);
    cprintf("%s", heading);
    textcolor(menu.c_hight);
    cprintf("  %s \r\n", menu.item[menu.lev][menu.i]);
    return true;
}

}  // namespace

void del_item() {
    if (!ask_about_item(" ---- 項目の削除 ----\r\n"_sj)) return;
    textcolor(menu.c_low);
    cprintf(" --------------------\r\n");
    cprintf("%s", "   を削除します。\r\n"_sj);
    cprintf("%s", " ( 削除する <L> 削除しない<R>)"_sj);
    if (button_wait() != Choice::left) {
        redraw_menu();
        return;
    }
    rewrite_data(Rewrite::remove, nullptr,
                 {"TEMP FILE が開けません。削除に失敗しました。\n"_sj, kUseEditCommand});
}

void copy_item() {
    if (!ask_about_item(" ---- 項目のコピー ----\r\n"_sj)) return;
    cprintf("%s", "   をコピーします。\r\n"_sj);
    cprintf("%s", " ( 直後にコピーする <L> 　最後にコピーする<R>)"_sj);
    Choice choice = button_wait();
    if (choice == Choice::none) {
        redraw_menu();
        return;
    }
    rewrite_data(choice == Choice::left ? Rewrite::copy_after : Rewrite::copy_to_end, nullptr,
                 {"TEMP FILE が開けません。コピーに失敗しました。\n"_sj, kUseEditCommand});
}
