// Adding an item: the text asked for on a cleared screen becomes a new line in front of the
// item under the cursor.
#include <cstdio>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "edit/edit_commands.h"
#include "edit/rewrite.h"
#include "menu/model.h"
#include "screen/menu_draw.h"

namespace {

constexpr int kTyped = 200;
const RewriteMessages kAddFailed{
    "TEMP FILE が開けません。追加に失敗しました。\n"_sj,
    kUseEditCommand};  // the size byte of the input buffer: 199 bytes of text

// The text typed behind the prompt "入力:", shown with the underline cursor.
const char* read_text(char* dd) {
    textcolor(menu.c_hight);
    gotoxy(1, wherey());
    cprintf("%s", "入力:"_sj);
    _setcursortype(3);
    return cgets(dd);
}

}  // namespace

void add_item() {
    char dd[kTyped + 3];
    char new_line[kTyped + 4];  // "/", the text, the line end and the NUL
    clrscr();
    dd[0] = static_cast<char>(kTyped);
    gotoxy(1, 1);
    textcolor(menu.c_normal);
    cprintf("%s", " ---- 項目の追加 ----   ( 決定 RET   中止 Esc)\r\n"_sj);
    if (menu.lev == 0) {
        cprintf("%s", "親項目として追加\r\n"_sj);
        textcolor(menu.c_low);
        cprintf("%s", "( \"/\"で書き出せば子項目になります。)\r\n"_sj);
        const char* damy = read_text(dd);
        if (*damy == '\0') {
            type_oya();
            return;
        }
        std::snprintf(new_line, sizeof new_line, "%s\n", damy);
        _setcursortype(0);
        // A child line goes behind the children of the parent under the cursor, and the cursor
        // to the next parent.
        if (new_line[0] == '/') {
            rewrite_data(Rewrite::add_child, new_line, kAddFailed);
            ++menu.i;
            return;
        }
    } else {
        textcolor(menu.c_low);
        cprintf("- %10s - の子として追加\n"_sj, menu.item[0][menu.lev]);
        const char* damy = read_text(dd);
        _setcursortype(0);
        if (*damy == '\0') {
            type_oya();
            ko_print(menu.lev);
            return;
        }
        std::snprintf(new_line, sizeof new_line, "/%s\n", damy);
    }
    rewrite_data(Rewrite::add, new_line, kAddFailed);
}
