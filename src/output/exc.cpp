// The substitution choice dialog: the choices of one set from row 6, picked with vertical mouse
// motion and the left button (a click on a choice takes that one), or with Up, Down and Enter of
// either keyboard; Esc ends the run without a choice.
#include "output/exc.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "console/conio.h"
#include "console/dos_keys.h"
#include "console/dos_sys.h"
#include "console/translation.h"
#include "input/mymouse.h"
#include "input/pointer_home.h"
#include "input/press_cell.h"
#include "menu/model.h"

namespace {

void draw_choice(const MenuContent& content, int no, int k, int colour) {
    textcolor(colour);
    gotoxy(1, k + 5);
    cprintf(" : %s", content.set_words[no][k]);
}

// One step of the highlight, wrapping round at both ends.
int step(const MenuContent& content, const Options& options, int no, int k, int delta) {
    draw_choice(content, no, k, options.low_colour);
    k += delta;
    if (k > content.set_choices[no]) k = 1;
    if (k < 1) k = content.set_choices[no];
    draw_choice(content, no, k, options.highlight_colour);
    put_pointer_home(options.mouse_step_x, options.mouse_step_y);
    return k;
}

// The choice a click took: the one drawn on the pressed cell (" : " and its text), else the
// highlighted one.
int pointed_choice(const MenuContent& content, int no, int k) {
    const std::optional<TextCell> cell = last_press_cell(kLeftButton);
    if (!cell) return k;
    const int j = cell->row - 5;
    if (j < 1 || j > content.set_choices[no]) return k;
    return cell->column <= 3 + static_cast<int>(std::strlen(content.set_words[no][j])) ? j : k;
}

enum class Key { other, up, down, enter, escape };

Key read_key() {
    int c = getch();
    if (c == 0) c = kScanKey + getch();
    switch (c) {
        case kPc98Up:
        case kScanKey + kScanUp:
            return Key::up;
        case kPc98Down:
        case kScanKey + kScanDown:
            return Key::down;
        case kKeyEnter:
            return Key::enter;
        case kKeyEsc:
            return Key::escape;
        default:
            return Key::other;
    }
}

}  // namespace

int exc(const MenuContent& content, const Options& options, int no) {
    textcolor(options.low_colour);
    gotoxy(1, 4);
    cprintf("%s", screen_text(" ( Choose <L> or RET   Quit Esc)"));
    for (int j = 1; j <= content.set_choices[no]; ++j)
        draw_choice(content, no, j, options.low_colour);
    _setcursortype(0);
    int k = 1;
    draw_choice(content, no, k,
                options.highlight_colour);  // what Enter or a click takes, from the start
    put_pointer_home(options.mouse_step_x, options.mouse_step_y);
    while (get_Button(kLeftButton) == button_Up) {
        // Without a mouse the left button never goes down: the keys can end the dialog too.
        if (kbhit()) {
            Key key = read_key();
            if (key == Key::enter) return k;
            if (key == Key::escape) dos_exit(kInterruptStatus);
            if (key == Key::up) k = step(content, options, no, k, -1);
            if (key == Key::down) k = step(content, options, no, k, 1);
            continue;
        }
        // The pointer as a motion sensor around home, with the DOS program's 16-bit signed
        // comparisons; both tests read the same position.
        auto dmy = static_cast<std::int16_t>(get_MouseY());
        if (moved_forward(dmy, options.mouse_step_y)) k = step(content, options, no, k, 1);
        if (moved_back(dmy, options.mouse_step_y)) k = step(content, options, no, k, -1);
    }
    k = pointed_choice(content, no, k);
    // The press must not reach the next dialog.
    wait_ButtonUp(kLeftButton);
    return k;
}
