#include "screen/do_loop.h"

#include <algorithm>

#include "console/conio.h"
#include "console/dos_keys.h"
#include "console/dos_sys.h"
#include "console/translation.h"
#include "input/mymouse.h"
#include "input/pointer_home.h"
#include "menu/model.h"
#include "screen/menu_draw.h"
#include "screen/pointing.h"
#include "screen/search_menu.h"

namespace {

// Event codes of one pass (LoopState::event).
constexpr int kKeyEvent = 0;
constexpr int kLeftClick = 1;
constexpr int kPointerUp = 2;
constexpr int kPointerDown = 3;
constexpr int kPointerLeft = 4;
constexpr int kPointerRight = 5;
constexpr int kRightClick = 6;
constexpr int kEditorGesture = 7;
constexpr int kClickOnNothing = 98;
constexpr int kGestureDone = 99;

// A pass whose key code matches no key of the table and no digit.
constexpr int kNoKey = -1;

constexpr int kGestureLabelColumn = 73;

struct LoopState {
    bool running = true;    // loop
    int event = kKeyEvent;  // mf: of the pass
};

// The menu drawn again as the pass found it; the pass's re_print adds the bar.
void redraw_screen(const Menu& menu) {
    type_oya(menu);
    if (menu.cursor.lev != 0) draw_open_parent(menu, menu.cursor.lev);
}

void start(EditCommands::Command command, Menu& menu) {
    if (command) command(menu);
}

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

bool active_list_empty(const Menu& menu) {
    return menu.content.entry_count[menu.cursor.lev] < 1;
}

void beep(unsigned hertz) {
    sound(hertz);
    delay(4);
    nosound();
}

// The label names what releasing the right button will start.
void show_gesture_label(const Options& options, int clicks) {
    static constexpr const char* kLabels[] = {text_id("Editor"), text_id("Edit "), text_id("Del. "),
                                              text_id("Copy ")};
    gotoxy(kGestureLabelColumn, bottom_row(options));
    cprintf("%s", clicks <= 4 ? screen_text(kLabels[clicks - 1]) : "      ");
}

enum class Command { add, editor, editor_key, edit, remove, copy };

// Runs an editing command; returns the key code the pass then acts on.
int run_command(Menu& menu, Command command) {
    const ResizeAction screen_of_its_own(nullptr);
    const EditCommands& commands = edit_commands();
    switch (command) {
        case Command::add:
            start(commands.add_item, menu);
            return kScanLeft;
        case Command::editor:
            start(commands.external_editor, menu);
            return kScanLeft;
        case Command::editor_key:
            start(commands.external_editor_by_key, menu);
            return kScanLeft;
        case Command::edit:
            start(commands.item_editor, menu);
            return kScanUp;
        case Command::remove:
            start(commands.del_item, menu);
            return kNoKey;
        case Command::copy:
            start(commands.copy_item, menu);
            return kNoKey;
    }
    return kNoKey;
}

// While the right button is held, every left click moves the gesture on by one; the release
// starts it.
void right_button_gesture(Menu& menu, LoopState& state, int& c) {
    int re_data = 0;
    while (get_Button(kRightButton) == button_Down) {
        if (get_Button(kLeftButton) == button_Down) {
            wait_ButtonUp(kLeftButton);
            ++re_data;
            show_gesture_label(menu.options, re_data);
        }
    }
    static constexpr Command kByClicks[] = {Command::edit, Command::remove, Command::copy};
    if (re_data == 0) {
        state.event = kRightClick;
    } else if (re_data == 1) {
        state.event = kEditorGesture;
    } else {
        if (re_data <= 4) c = run_command(menu, kByClicks[re_data - 2]);
        state.event = kGestureDone;
    }
}

// A press of the left button, seen through to the release of both buttons. A plain click
// chooses what it is on, and nothing when it is on no item; the editor's gesture points at
// nothing. Where the click's cell is not known, it chooses the bar's item.
void left_button(Menu& menu, LoopState& state) {
    const std::optional<TextCell> pressed = last_press_cell(kLeftButton);
    state.event = kLeftClick;
    while (get_Button(kLeftOrRight) == button_Down) {
        if (get_Button(kRightButton) == button_Down) state.event = kEditorGesture;
    }
    if (state.event != kLeftClick) return;
    if (clicked_entry(menu, pressed)) {
        point_bar_at(menu, pressed);
    } else {
        state.event = kClickOnNothing;
    }
}

// Polls the keyboard and the mouse until an event; a waiting key is taken before any mouse test.
void poll_for_event(Menu& menu, LoopState& state, int& c) {
    show_reload_note(menu);  // over whatever the pass drew on its row
    // A column's window follows the terminal's rows.
    const ResizeAction follow_rows([&menu] {
        redraw_screen(menu);
        re_print(menu);
        show_reload_note(menu);
    });
    for (;;) {
        if (kbhit()) return;
        if (get_Button(kLeftButton) == button_Down) {
            left_button(menu, state);
            return;
        }
        if (get_Button(kRightButton) == button_Down) {
            take_reload_note_away(menu);
            point_bar_at(menu, last_press_cell(kRightButton));  // the commands act on what it is on
            right_button_gesture(menu, state, c);
        }
        if (get_Button(kMiddleButton) == button_Down) {
            state.event = kEditorGesture;
            return;
        }
        if (state.event > 0) return;
        point_bar_at(menu, pointer_cell_moved());
        const auto dmx = static_cast<std::int16_t>(get_MouseX());
        const auto dmy = static_cast<std::int16_t>(get_MouseY());
        state.event = pointer_motion(menu.options, dmx, dmy);
        if (state.event > 0) return;
    }
}

// The keys of the editing commands, IBM codes only: the letters that share their scan codes
// (R, S, <, B, ?, >) stay keys without a meaning.
int command_key(Menu& menu, int scan) {
    switch (scan) {
        case kScanInsert:
            return run_command(menu, Command::add);
        case kScanF1 + 1:  // F2
            // The bar stays on the item edited: Up belongs to the gesture alone.
            run_command(menu, Command::edit);
            return kNoKey;
        case kScanDelete:
        case kScanF1 + 7:  // F8
            return run_command(menu, Command::remove);
        case kScanF1 + 4:  // F5
            return run_command(menu, Command::copy);
        case kScanF1 + 3:  // F4
            return run_command(menu, Command::editor_key);
        case kScanHome:
        case kScanEnd:
        case kScanPageUp:
        case kScanPageDown:
            return kScanKey + scan;  // apart from the letters G, O, I, Q
        default:
            return scan;
    }
}

// A key of the menu. An IBM key is read whole; its scan code alone moves as the arrow keys do.
int read_key(Menu& menu) {
    const int c = getch();
    return c == 0 ? command_key(menu, getch()) : c;
}

int key_for_event(Menu& menu, const LoopState& state, int c) {
    switch (state.event) {
        case kKeyEvent:
            return read_key(menu);
        case kLeftClick:
            return kKeyEnter;
        case kPointerUp:
            return kScanUp;
        case kPointerDown:
            return kScanDown;
        case kPointerLeft:
            return kScanLeft;
        case kPointerRight:
            return kScanRight;
        case kRightClick:
            return run_command(menu, Command::add);
        case kEditorGesture:
            return run_command(menu, Command::editor);
        default:
            return c;
    }
}

// Home and End go to the ends of the active list, PageUp and PageDown too, or by the items its
// window shows when it does not fit the terminal.
int far_step(const Menu& menu, int c) {
    const Cursor& cursor = menu.cursor;
    const int last = menu.content.entry_count[cursor.lev];
    const ColumnView view = cursor.lev == 0 ? left_view(menu) : child_view(menu, cursor.lev);
    const int page = view.scrolls() ? view.last - view.first + 1 : last;
    switch (c) {
        case kScanKey + kScanHome:
            return 1;
        case kScanKey + kScanEnd:
            return last;
        case kScanKey + kScanPageUp:
            return std::max(1, cursor.i - page);
        default:
            return std::min(last, cursor.i + page);
    }
}

// An empty list (no parents at all) has no entry to move to or to choose.
void act_on_key(Menu& menu, LoopState& state, int c) {
    switch (c) {
        case kScanKey + kScanHome:
        case kScanKey + kScanEnd:
        case kScanKey + kScanPageUp:
        case kScanKey + kScanPageDown:
            if (active_list_empty(menu)) break;
            menu.cursor.pi = menu.cursor.i;
            menu.cursor.i = far_step(menu, c);
            break;
        case kPc98Left:
        case kScanLeft:
            if (menu.cursor.lev != 0) uplevel(menu);
            break;
        case kPc98Right:
        case kScanRight:
            if (menu.cursor.lev == 0) downlevel(menu);
            break;
        case kPc98Up:
        case kScanUp:
            if (active_list_empty(menu)) break;
            menu.cursor.pi = menu.cursor.i;
            menu.cursor.i =
                menu.cursor.i <= 1 ? menu.content.entry_count[menu.cursor.lev] : menu.cursor.i - 1;
            break;
        case kPc98Down:
        case kScanDown:
            if (active_list_empty(menu)) break;
            menu.cursor.pi = menu.cursor.i;
            menu.cursor.i =
                menu.cursor.i >= menu.content.entry_count[menu.cursor.lev] ? 1 : menu.cursor.i + 1;
            break;
        case kKeyEnter:
            if (!active_list_empty(menu)) state.running = false;
            break;
        case kKeyEsc:
            dos_exit(kInterruptStatus);
        default:
            break;
    }
}

// True when the typed number chooses an entry at once: a child, or a parent without children.
// A parent with children only takes the cursor; any other number leaves it where it was.
bool number_chooses(Menu& menu, int c) {
    menu.cursor.pi = menu.cursor.i;
    menu.cursor.i = input_no(c);
    if (menu.cursor.i < 0) {  // Esc: the prompt goes with the rest of the entry
        menu.cursor.i = menu.cursor.pi;
        redraw_screen(menu);
        return false;
    }
    if (menu.cursor.i >= 1 && menu.cursor.i <= menu.content.entry_count[menu.cursor.lev])
        return menu.cursor.lev != 0 || menu.content.entry_count[menu.cursor.i] == 0;
    menu.cursor.i = menu.cursor.pi;
    re_print(menu);
    return false;
}

// The editing commands reload the menu and can leave the cursor past the end of its list, or in
// a child list that has no entry left: the cursor goes back onto the list.
void keep_cursor_on_list(Menu& menu) {
    if (menu.cursor.lev != 0 && active_list_empty(menu)) uplevel(menu);
    const int last = menu.content.entry_count[menu.cursor.lev];
    menu.cursor.i = std::clamp(menu.cursor.i, std::min(1, last), last);
    if (menu.cursor.pi < 1 || menu.cursor.pi > last) menu.cursor.pi = menu.cursor.i;
}

// A start parent outside the list is taken as the nearest one.
int start_parent(const Menu& menu) {
    return std::clamp(menu.options.c_pos, std::min(1, menu.content.entry_count[0]),
                      menu.content.entry_count[0]);
}

}  // namespace

int pointer_motion(const Options& options, std::int16_t dmx, std::int16_t dmy) {
    if (moved_forward(dmy, options.mouse_step_y)) return kPointerDown;
    if (moved_back(dmy, options.mouse_step_y)) return kPointerUp;
    if (moved_forward(dmx, options.mouse_step_x)) return kPointerRight;
    if (moved_back(dmx, options.mouse_step_x)) return kPointerLeft;
    return kKeyEvent;
}

EditCommands& edit_commands() {
    static EditCommands commands;
    return commands;
}

int do_loop(Menu& menu) {
    menu.cursor.i = menu.cursor.pi = start_parent(menu);
    menu.content.dropped_note = menu.content.dropped_items > 0;
    type_oya(menu);
    if (menu.cursor.i >= 1) {
        draw_bar(menu);
        if (menu.content.entry_count[menu.cursor.i] >= 1) ko_print(menu, menu.cursor.i);
    }
    LoopState state;
    put_pointer_home(menu.options.mouse_step_x, menu.options.mouse_step_y);
    while (state.running) {
        state.event = kKeyEvent;
        int c = kNoKey;
        poll_for_event(menu, state, c);
        // A gesture's command has run already: a note it left stays.
        if (state.event != kGestureDone) take_reload_note_away(menu);
        put_pointer_home(menu.options.mouse_step_x, menu.options.mouse_step_y);
        c = key_for_event(menu, state, c);
        if (c == kSearchKey) {
            if (search_menu(menu) == SearchEnd::chosen) return menu.cursor.i;
            redraw_screen(menu);
        }
        act_on_key(menu, state, c);
        if (is_digit(c) && number_chooses(menu, c)) return menu.cursor.i;
        keep_cursor_on_list(menu);
        re_print(menu);
    }
    return menu.cursor.i;
}

void uplevel(Menu& menu) {
    beep(450);
    _setcursortype(0);
    draw_left_column(menu);
    menu.cursor.i = menu.cursor.pi = menu.cursor.lev;
    menu.cursor.lev = 0;
    re_print(menu);
}

void downlevel(Menu& menu) {
    beep(400);
    const int parent = menu.cursor.i;
    if (parent < 1 || parent > menu.content.entry_count[0] || menu.content.entry_count[parent] < 1)
        return;
    draw_open_parent(menu, parent);
    menu.cursor.lev = parent;
    menu.cursor.i = menu.cursor.pi = 1;
    re_print(menu);
}

int input_no(int c) {
    c -= '0';
    gotoxy(1, 20);
    clreol();
    cprintf(screen_text(" Number :%d"), c);
    int d = 0;
    do {
        while (!kbhit()) {
        }
        d = getch();
    } while (!is_digit(d) && d != kKeyEnter && d != kKeyEsc);
    if (d == kKeyEsc) return -1;
    if (is_digit(d)) c = 10 * c + (d - '0');
    return c;
}
