#include "lineedit/field_editor.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "console/conio.h"
#include "console/dos_keys.h"
#include "input/mymouse.h"
#include "input/pointer_home.h"
#include "input/press_cell.h"
#include "input_method/fep.h"
#include "lineedit/field_names.h"
#include "lineedit/fields.h"
#include "lineedit/jgetch.h"
#include "menu/model.h"

namespace {

constexpr unsigned short kBackspace = 0x08;

constexpr unsigned kDoubleClickMs = 120;

// A typed character is at most two bytes, so a field at its limit still fits its buffer while
// a change is tried out.
static_assert(kFieldMaxLength + 2 < kFieldSize);

enum class Gesture {
    none,      // nothing yet: polling goes on
    read_key,  // the wait ends without a code; a key is read
    code,      // a code in the special-key state, left in `c`
    pointed,   // the pointer went onto another field, now the current one
    copy_field,
    clear_field,
};

struct Editor {
    const Options& options;
    int x = 19;
    int y = 5;
    int maxlen = kFieldMaxLength;
    // Number of fields in use; the current field `l` runs from 0 to m_l - 1.
    int m_l = 0;
    int l = 0;
    // The field highlighted on the last pass, to be repainted in the normal colour on the next.
    int old = 0;
    // Byte position counted from 1; length + 1 means just after the text. On a two-byte character
    // it rests on the first byte.
    int pos = 1;
    int ins_f = 1;
    // The editor's own record of the input method's state; it starts at 0 without asking.
    int fep_f = 0;
    // Set when the next code belongs to the special table; it holds for one code only.
    int i_f = 0;
    Gesture mf = Gesture::none;
    int b_f = 0;
    FieldNames f_t{};
    FieldRows field_texts{};  // ff
    unsigned short c = 0;
    std::size_t size = 0;  // what the caller's buffer holds
    bool cancelled = false;
};

char* field(Editor& e) {
    return e.field_texts[e.l];
}

int field_length(const Editor& e) {
    return static_cast<int>(std::strlen(e.field_texts[e.l]));
}

// A refused change: a short tone and nothing else.
void refuse() {
    sound(1000);
    delay(30);
    nosound();
}

void draw_name(const Editor& e, int row) {
    textcolor(e.options.low_colour);
    gotoxy(1, e.y + row);
    // The name is right-aligned in 17 columns with the colon in column 18, so values start at
    // column 19.
    cprintf("%*.*s:", 17, static_cast<int>(std::strlen(e.f_t[row])), e.f_t[row]);
}

// The current field is lit as the menu's bar is.
void draw_value(const Editor& e, int row, int colour) {
    textcolor(e.options.normal_colour);
    gotoxy(e.x, e.y + row);
    clreol();
    textcolor(colour);
    cprintf("%s", e.field_texts[row]);
}

void toggle_fep(Editor& e) {
    if (e.fep_f == 1) {
        e.fep_f = 0;
        fep_force_off();
    } else {
        e.fep_f = 1;
        fep_force_on();
    }
}

bool is_down(char mask) {
    return get_Button(mask) == button_Down;
}

// Waits for `held` to be released and counts the clicks of `other` meanwhile.
int clicks_while_held(char held, char other) {
    int clicks = 0;
    while (is_down(held)) {
        if (is_down(other)) {
            // Waiting for the release makes one press count once, however often the loop would
            // have seen it down.
            wait_ButtonUp(other);
            ++clicks;
        }
    }
    return clicks;
}

Gesture special_code(Editor& e, unsigned short code) {
    e.c = code;
    return Gesture::code;
}

// After the release of a lone click: a press within the window makes it a double click.
Gesture click_or_double(Editor& e, char mask, unsigned short click, unsigned short twice) {
    delay(kDoubleClickMs);
    // The button is looked at once, when the 120 ms are over, so the second press has to be down
    // at that moment.
    if (!is_down(mask)) return special_code(e, click);
    wait_ButtonUp(mask);
    return special_code(e, twice);
}

// Where the terminal tells the pointer's cell, the field it is on (its name or its text)
// becomes the current one.
bool point_at_field(Editor& e, std::optional<TextCell> cell) {
    if (!cell) return false;
    const int row = cell->row - e.y;
    if (row < 0 || row >= e.m_l || row == e.l) return false;
    if (cell->column > e.x + static_cast<int>(std::strlen(e.field_texts[row]))) return false;
    e.l = row;
    e.pos = 1;
    return true;
}

Gesture poll_mouse(Editor& e) {
    if (is_down(kLeftButton)) {
        e.b_f = clicks_while_held(kLeftButton, kRightButton);
        if (e.b_f == 0) return click_or_double(e, kLeftButton, kKeyEnter, kScanDelete);
        toggle_fep(e);
        e.b_f = 0;
    }
    if (is_down(kRightButton)) {
        e.b_f = clicks_while_held(kRightButton, kLeftButton);
        int clicks = e.b_f;
        e.b_f = 0;
        switch (clicks) {
            case 0:
                return click_or_double(e, kRightButton, kScanInsert, kScanDelete);
            case 1:
                return special_code(e, kScanPageDown);
            case 2:
                return Gesture::copy_field;
            case 3:
                return Gesture::clear_field;
            default:
                return Gesture::read_key;
        }
    }
    if (is_down(kMiddleButton)) {
        wait_ButtonUp(kMiddleButton);
        toggle_fep(e);
    }
    if (point_at_field(e, pointer_cell_moved())) return Gesture::pointed;
    auto X = static_cast<std::int16_t>(get_MouseX());
    auto Y = static_cast<std::int16_t>(get_MouseY());
    if (moved_forward(X, e.options.mouse_step_x)) return special_code(e, kScanRight);
    if (moved_back(X, e.options.mouse_step_x)) return special_code(e, kScanLeft);
    if (moved_forward(Y, e.options.mouse_step_y)) return special_code(e, kScanDown);
    if (moved_back(Y, e.options.mouse_step_y)) return special_code(e, kScanUp);
    return Gesture::none;
}

void cursor_left(Editor& e) {
    if (e.pos <= 1) return;
    --e.pos;
    // Steps over the second byte of a two-byte character: from 3, with such a character in bytes 1
    // and 2, the cursor goes to 2 and then to 1.
    if (nthctype(field(e), e.pos - 1) == 2) --e.pos;
}

void cursor_right(Editor& e) {
    if (e.pos > field_length(e)) return;
    ++e.pos;
    if (nthctype(field(e), e.pos - 1) == 2) ++e.pos;
}

void delete_at_cursor(Editor& e) {
    char* f = field(e);
    int length = field_length(e);
    if (e.pos > length) return;
    int width = nthctype(f, e.pos - 1) == 1 && e.pos < length ? 2 : 1;
    const int moved = length - (e.pos - 1) - width + 1;  // the rest, its end included
    std::memmove(f + e.pos - 1, f + e.pos - 1 + width, static_cast<std::size_t>(moved));
}

void type_code(Editor& e) {
    int width = e.c > 0xFF ? 2 : 1;
    if (!e.ins_f) delete_at_cursor(e);
    char* f = field(e);
    int length = field_length(e);
    const int moved = length - (e.pos - 1) + 1;  // the rest, its end included
    std::memmove(f + e.pos - 1 + width, f + e.pos - 1, static_cast<std::size_t>(moved));
    if (width == 2) {
        f[e.pos - 1] = static_cast<char>(e.c >> 8);
        f[e.pos] = static_cast<char>(e.c & 0xFF);
    } else {
        f[e.pos - 1] = static_cast<char>(e.c);
    }
    e.pos += width;
}

// A byte the data file cannot hold as typed: NUL would cut the field, a line end would split
// the line, and a text file ends its reading at 1Ah. Only a pair (DEL or a lead byte and the
// next key) can bring one.
bool breaks_the_line(unsigned short code) {
    // Single bytes need no test here, as handle_normal passes on only codes from 20h up.
    if (code <= 0xFF) return false;
    unsigned char second = code & 0xFF;
    return second == 0x00 || second == '\n' || second == '\r' || second == 0x1A;
}

// Makes one change to the current field, or none with a tone when the field would outgrow its
// 60 bytes or the joined line the caller's buffer.
template <typename Change>
void change_field(Editor& e, Change change) {
    char saved[kFieldSize];
    std::memcpy(saved, field(e), sizeof saved);
    int saved_pos = e.pos;
    change(e);
    // The change is made in place and judged afterwards, so both the text and the cursor have to
    // be put back if it fails.
    if (field_length(e) > e.maxlen || !joined_fits(e.field_texts, e.m_l, e.size)) {
        std::memcpy(field(e), saved, sizeof saved);
        e.pos = saved_pos;
        refuse();
    }
}

void add_field(Editor& e) {
    if (e.m_l == kFields) return refuse();
    ++e.m_l;
    draw_name(e, e.m_l - 1);
    // Works from the last row up, so no text is overwritten before it has been moved. With two
    // fields and the first current, row 1 moves to row 2 and row 1 becomes the new one.
    for (int k = e.m_l - 1; k > e.l + 1; --k) {
        std::strcpy(e.field_texts[k], e.field_texts[k - 1]);
        draw_value(e, k, e.options.normal_colour);
    }
    std::strcpy(e.field_texts[e.l + 1], " ");
    draw_value(e, e.l + 1, e.options.normal_colour);
}

void copy_field(Editor& e) {
    if (e.m_l == kFields) return refuse();
    // The result is built in a scratch copy, so a refusal leaves the fields and their count
    // untouched. Fields A and B with A current become A, A, B, and the cursor goes to the second
    // A.
    FieldRows copied;
    std::memcpy(copied, e.field_texts, sizeof copied);
    for (int k = e.m_l; k > e.l; --k) std::strcpy(copied[k], copied[k - 1]);
    if (!joined_fits(copied, e.m_l + 1, e.size)) return refuse();
    std::memcpy(e.field_texts, copied, sizeof copied);
    ++e.m_l;
    for (int k = e.m_l - 1; k > e.l; --k) {
        draw_name(e, k);
        draw_value(e, k, e.options.normal_colour);
    }
    ++e.l;
    e.pos = 1;
}

void clear_field(Editor& e) {
    std::strcpy(field(e), " ");
    e.pos = 1;
}

void go_to_field(Editor& e, int l) {
    e.l = l;
    // The old position could lie past the end of the new field or inside a two-byte character.
    e.pos = 1;
}

// The special-key table. True when editing ends.
bool handle_special(Editor& e) {
    switch (e.c) {
        case kScanHome:
            e.pos = 1;
            break;
        case kScanEnd:
            e.pos = field_length(e) + 1;
            break;
        case kScanPageUp:
            go_to_field(e, 0);
            break;
        case kScanUp:
        case kPc98Up:
            // Moving up from the first field wraps to the last, and moving down from the last
            // wraps to the first.
            go_to_field(e, e.l == 0 ? e.m_l - 1 : e.l - 1);
            break;
        case kScanDown:
        case kPc98Down:
            go_to_field(e, e.l == e.m_l - 1 ? 0 : e.l + 1);
            break;
        case kScanLeft:
        case kPc98Left:
            cursor_left(e);
            break;
        case kScanRight:
        case kPc98Right:
            cursor_right(e);
            break;
        case kScanInsert:
            e.ins_f = !e.ins_f;
            break;
        case kScanDelete:
            change_field(e, delete_at_cursor);
            break;
        case kScanPageDown:
            add_field(e);
            break;
        // A lone left click arrives here, since mouse codes go through the special table; a typed
        // Enter ends editing in handle_normal.
        case kKeyEnter:
            return true;
        default:
            break;
    }
    return false;
}

// The normal table. True when editing ends.
bool handle_normal(Editor& e) {
    // A zero is the first half of a special key: it only marks the next code as special. Control
    // codes not named below are ignored.
    if (e.c == 0x00) {
        e.i_f = 1;
    } else if (e.c == kBackspace) {
        change_field(e, [](Editor& e) {
            cursor_left(e);
            delete_at_cursor(e);
        });
    } else if (e.c == kKeyEnter) {
        return true;
    } else if (e.c == kKeyEsc) {
        e.cancelled = true;
        return true;
    } else if (e.c >= 0x20) {
        if (breaks_the_line(e.c)) {
            refuse();
        } else {
            change_field(e, type_code);
        }
    }
    return false;
}

bool handle_code(Editor& e) {
    if (!e.i_f) return handle_normal(e);
    // Cleared before the code is handled, so that the code after it goes to the normal table
    // again.
    e.i_f = 0;
    return handle_special(e);
}

void first_drawing(const Editor& e) {
    for (int k = 0; k < e.m_l; ++k) draw_name(e, k);
    for (int j = 0; j < e.m_l; ++j) draw_value(e, j, e.options.normal_colour);
}

void edit_fields(Editor& e) {
    for (;;) {
        draw_value(e, e.old, e.options.normal_colour);
        draw_value(e, e.l, bar_attribute(e.options.highlight_colour));
        e.old = e.l;
        _setcursortype(e.ins_f ? 3 : 1);
        gotoxy(e.x - 1 + e.pos, e.y + e.l);
        put_pointer_home(e.options.mouse_step_x, e.options.mouse_step_y);
        e.mf = Gesture::none;
        while (!kbhit()) {
            e.mf = poll_mouse(e);
            if (e.mf != Gesture::none) break;
        }
        put_pointer_home(e.options.mouse_step_x, e.options.mouse_step_y);
        if (e.mf == Gesture::pointed) continue;
        if (e.mf == Gesture::copy_field) {
            copy_field(e);
            continue;
        }
        if (e.mf == Gesture::clear_field) {
            clear_field(e);
            continue;
        }
        if (e.mf == Gesture::code) {
            e.i_f = 1;
        } else {
            e.c = jgetch();
        }
        if (handle_code(e)) return;
    }
}

}  // namespace

char* field_editor(const Options& options, const char* data_file, char* str, std::size_t size) {
    Editor e{options};
    e.size = size;
    // A string that cannot be split, or would not fit when joined again, is turned down before
    // anything is drawn.
    if (!split_fields(str, e.field_texts, e.m_l) || !joined_fits(e.field_texts, e.m_l, size))
        return nullptr;
    read_field_names(data_file, e.f_t);
    first_drawing(e);
    edit_fields(e);
    if (e.cancelled) {
        // Esc gives back an empty string in the caller's buffer, which tells it apart from the
        // null of a refused string.
        str[0] = '\0';
        return str;
    }
    char joined[kJoinedSize];
    int length = join_fields(e.field_texts, e.m_l, joined);
    std::memcpy(str, joined, static_cast<std::size_t>(length) + 1);
    return str;
}
