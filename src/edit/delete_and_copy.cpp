// Deleting and copying the item under the cursor, each confirmed with a mouse button or a key.
#include "console/conio.h"
#include "console/dos_keys.h"
#include "console/translation.h"
#include "edit/command_screen.h"
#include "edit/edit_commands.h"
#include "edit/rewrite.h"
#include "input/mymouse.h"
#include "menu/model.h"

namespace {

enum class Choice { waiting, left, right, cancel };

// Both buttons down together: the right one's choice stands if it is still down once the left
// one is up.
Choice button_choice() {
    bool left = false;
    if (get_Button(kLeftButton) == button_Down) {
        wait_ButtonUp(kLeftButton);
        left = true;
    }
    if (get_Button(kRightButton) == button_Down) {
        wait_ButtonUp(kRightButton);
        return Choice::right;
    }
    return left ? Choice::left : Choice::waiting;
}

Choice delete_key(int key) {
    switch (key) {
        case kKeyEnter:
        case 'y':
        case 'Y':
            return Choice::left;
        case kKeyEsc:
        case 'n':
        case 'N':
            return Choice::right;
        default:
            return Choice::waiting;
    }
}

Choice copy_key(int key) {
    switch (key) {
        case kKeyEnter:
            return Choice::left;
        case kScanKey + kScanEnd:
            return Choice::right;
        case kKeyEsc:
            return Choice::cancel;
        default:
            return Choice::waiting;
    }
}

// Waits for a button or a key that `answer` takes; every other key typed meanwhile stays
// waiting for the selection loop, in its order.
Choice wait_for_answer(Choice (*answer)(int key)) {
    unsigned char kept[kUngetRoom];
    int count = 0;
    Choice choice = Choice::waiting;
    while (choice == Choice::waiting) {
        if (kbhit()) {
            const int first = getch();
            const int second = first == 0 ? getch() : -1;
            choice = answer(second < 0 ? first : kScanKey + second);
            if (choice == Choice::waiting && count + 2 <= kUngetRoom) {
                kept[count++] = static_cast<unsigned char>(first);
                if (second >= 0) kept[count++] = static_cast<unsigned char>(second);
            }
        } else if (mouse_state().mouse_present) {
            choice = button_choice();
        }
    }
    while (count > 0) ungetch(kept[--count]);
    return choice;
}

// The question's heading and the item's label on a cleared screen; false, with the menu
// redrawn, when the cursor names no item (an empty list).
bool ask_about_item(const Menu& menu, const char* heading) {
    if (!cursor_on_item(menu)) {
        redraw_menu(menu);
        return false;
    }
    clrscr();
    gotoxy(1, 1);
    textcolor(menu.options.normal_colour);
    cprintf("%s", heading);
    textcolor(menu.options.highlight_colour);
    cprintf("  %s \r\n", menu.content.item[menu.cursor.lev][menu.cursor.i]);
    return true;
}

}  // namespace

void del_item(Menu& menu) {
    if (!ask_about_item(menu, screen_text(" ---- Delete entry ----\r\n"))) return;
    textcolor(menu.options.low_colour);
    cprintf(" --------------------\r\n");
    cprintf("%s", screen_text("   is deleted.\r\n"));
    cprintf("%s", screen_text(" ( Delete <L> Enter y   Keep <R> Esc n)"));
    if (wait_for_answer(delete_key) != Choice::left) {
        redraw_menu(menu);
        return;
    }
    rewrite_data(menu, Rewrite::remove, nullptr,
                 {screen_text("TEMP FILE cannot be opened. Nothing was deleted.\n"),
                  screen_text(kUseEditCommand)});
}

void copy_item(Menu& menu) {
    if (!ask_about_item(menu, screen_text(" ---- Copy entry ----\r\n"))) return;
    cprintf("%s", screen_text("   is copied.\r\n"));
    cprintf("%s",
            screen_text(" ( Copy next to it <L> Enter  Copy to the end <R> End   Cancel Esc)"));
    Choice choice = wait_for_answer(copy_key);
    if (choice == Choice::cancel) {
        redraw_menu(menu);
        return;
    }
    rewrite_data(menu, choice == Choice::left ? Rewrite::copy_after : Rewrite::copy_to_end, nullptr,
                 {screen_text("TEMP FILE cannot be opened. Nothing was copied.\n"),
                  screen_text(kUseEditCommand)});
}
