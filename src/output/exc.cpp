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
    draw_choice(content, no, k, bar_attribute(options.highlight_colour));
    put_pointer_home(options.mouse_step_x, options.mouse_step_y);
    return k;
}

// The choice drawn on `cell` (" : " and its text), 0 for none.
int choice_on(const MenuContent& content, int no, std::optional<TextCell> cell) {
    if (!cell) return 0;
    const int j = cell->row - 5;
    if (j < 1 || j > content.set_choices[no]) return 0;
    return cell->column <= 3 + static_cast<int>(std::strlen(content.set_words[no][j])) ? j : 0;
}

// The choice a click took: the one on the pressed cell, else the highlighted one.
int pointed_choice(const MenuContent& content, int no, int k) {
    const int j = choice_on(content, no, last_press_cell(kLeftButton));
    return j != 0 ? j : k;
}

// The pointer over a choice, where the terminal tells its cell, lights that choice.
int follow_pointer(const MenuContent& content, const Options& options, int no, int k) {
    const int j = choice_on(content, no, pointer_cell_moved());
    return j != 0 ? step(content, options, no, k, j - k) : k;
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
    // What Enter or a click takes, from the start.
    draw_choice(content, no, k, bar_attribute(options.highlight_colour));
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
        k = follow_pointer(content, options, no, k);
        auto dmy = static_cast<std::int16_t>(get_MouseY());
        if (moved_forward(dmy, options.mouse_step_y)) k = step(content, options, no, k, 1);
        if (moved_back(dmy, options.mouse_step_y)) k = step(content, options, no, k, -1);
    }
    k = pointed_choice(content, no, k);
    // The press must not reach the next dialog.
    wait_ButtonUp(kLeftButton);
    return k;
}
