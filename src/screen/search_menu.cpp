#include "screen/search_menu.h"

#include <memory>
#include <string>

#include "charset/charset.h"
#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_keys.h"
#include "console/translation.h"
#include "input/mymouse.h"
#include "input/pointer_home.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "screen/do_loop.h"
#include "screen/menu_draw.h"
#include "screen/pointing.h"
#include "search/romaji.h"
#include "search/search_filter.h"

namespace {

// The text takes the row up to the count, in columns (bytes of its Shift-JIS form).
constexpr int kTextColumns = 60;
constexpr int kCountColumn = 66;
constexpr int kCtrlU = 0x15;
constexpr int kNothing = -1;  // no key: the dictionary came, or the pointer moved too little

// Moves of the pointer and the IBM arrows, apart from the letters typed as text.
constexpr int kMoveUp = kScanKey | kScanUp;
constexpr int kMoveDown = kScanKey | kScanDown;
constexpr int kMoveLeft = kScanKey | kScanLeft;
constexpr int kMoveRight = kScanKey | kScanRight;

void (*wake)() = nullptr;

struct Search {
    SearchView view;
    std::string text;     // Shift-JIS, as typed
    bool romaji = false;  // the dictionary took part in the last match
};

bool bar_on_item(const Menu& menu, const Search& search) {
    return menu.cursor.i >= 1 && menu.cursor.i <= menu.content.entry_count[menu.cursor.lev] &&
           search.view.shown[menu.cursor.lev][menu.cursor.i];
}

// The bar goes to the first match at or after the item it was on; an open list whose parent
// is gone is left for the parents.
void place_bar(Menu& menu, const SearchView& view) {
    if (menu.cursor.lev != 0) {
        if (view.shown[0][menu.cursor.lev] && any_shown(menu.content, view, menu.cursor.lev)) {
            menu.cursor.i = first_shown(menu.content, view, menu.cursor.lev, menu.cursor.i);
            return;
        }
        menu.cursor.i = menu.cursor.lev;
        menu.cursor.lev = 0;
    }
    if (const int k = first_shown(menu.content, view, 0, menu.cursor.i); k != 0) menu.cursor.i = k;
}

void match_again(Menu& menu, Search& search) {
    search.romaji = romaji_ready();
    filter_menu(menu.content, search.view, search.text);
    place_bar(menu, search.view);
}

int item_colour(const Menu& menu, int l, int k) {
    return menu.cursor.lev == l && menu.cursor.i == k ? menu.options.highlight_colour
                                                      : menu.options.low_colour;
}

// Titles, the shown parents one under the other with their own numbers, the end titles.
void draw_parents(const Menu& menu, const SearchView& view) {
    textcolor(menu.options.normal_colour);
    for (int k = 1; k <= menu.content.title_count; ++k) {
        gotoxy(1, k);
        write_title(menu.content.title[k - 1]);
    }
    int row = menu.content.title_count;
    for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
        if (!view.shown[0][p]) continue;
        gotoxy(1, ++row);
        textcolor(item_colour(menu, 0, p));
        write_item(menu.content, 0, p);
        clreol();
    }
    textcolor(menu.options.normal_colour);
    for (int k = 0; k < menu.content.end_title_count; ++k) {
        gotoxy(1, ++row);
        write_title(menu.content.end_title[k]);
    }
}

// The child column of the parent under the bar, or of the open one, as the full menu has it.
void draw_children(const Menu& menu, const SearchView& view) {
    const int parent = menu.cursor.lev == 0 ? menu.cursor.i : menu.cursor.lev;
    if (parent < 1 || parent > menu.content.entry_count[0] || !view.shown[0][parent] ||
        !any_shown(menu.content, view, parent))
        return;
    gotoxy(kChildColumn, 1);
    textcolor(menu.options.normal_colour);
    cprintf("★ %s ★"_sj, menu.content.item[0][parent]);
    clreol();
    int row = 1;
    for (int c = 1; c <= menu.content.entry_count[parent]; ++c) {
        if (!view.shown[parent][c]) continue;
        gotoxy(kChildColumn, ++row);
        textcolor(item_colour(menu, parent, c));
        write_item(menu.content, parent, c);
        clreol();
    }
    textcolor(menu.options.normal_colour);
    for (int k = 0; k < menu.content.end_title_count; ++k) {
        gotoxy(kChildColumn, ++row);
        clreol();
        write_title(menu.content.end_title[k]);
    }
    for (++row; row <= menu.content.most_children + menu.content.end_title_count + 2; ++row) {
        gotoxy(kChildColumn, row);
        clreol();
    }
}

// "/" and the text with the cursor after it; the count of matching items at the right.
void draw_search_line(const Options& options, const Search& search) {
    const int row = bottom_row(options);
    gotoxy(1, row);
    textcolor(options.normal_colour);
    clreol();
    cprintf("/%s", search.text.c_str());
    gotoxy(kCountColumn, row);
    if (search.view.matches == 0) {
        cprintf("%s", screen_text("no match"));
    } else {
        cprintf(screen_text("%d found"), search.view.matches);
    }
    gotoxy(2 + static_cast<int>(search.text.size()), row);
    _setcursortype(1);
}

void draw(const Menu& menu, const Search& search) {
    textcolor(menu.options.low_colour);
    clrscr();
    draw_parents(menu, search.view);
    draw_children(menu, search.view);
    draw_search_line(menu.options, search);
}

int pointer_move(const Options& options) {
    const int motion = pointer_motion(options, static_cast<std::int16_t>(get_MouseX()),
                                      static_cast<std::int16_t>(get_MouseY()));
    if (motion == 0) return kNothing;
    put_pointer_home(options.mouse_step_x, options.mouse_step_y);
    static constexpr int kMoves[] = {kMoveUp, kMoveDown, kMoveLeft, kMoveRight};
    return kMoves[motion - 2];
}

// A click on a shown item puts the bar on it first, as on the full menu.
void point_bar_at_shown(Menu& menu, const SearchView& view, std::optional<TextCell> cell) {
    if (!cell) return;
    const std::optional<MenuEntry> entry =
        item_at(menu, *cell, [&view](int l, int k) { return view.shown[l][k]; });
    if (!entry) return;
    menu.cursor.lev = entry->lev;
    menu.cursor.i = entry->i;
}

// The next key, a left click (Enter, on the item clicked) or a step of the pointer; kNothing
// when the dictionary came in between. The right and middle buttons start nothing here.
int next_event(Menu& menu, const Search& search) {
    for (;;) {
        if (kbhit()) {
            const int key = getch();
            return key == 0 ? kScanKey | getch() : key;
        }
        if (romaji_ready() != search.romaji) return kNothing;
        if (get_Button(kLeftButton) == button_Down) {
            const std::optional<TextCell> pressed = last_press_cell(kLeftButton);
            while (get_Button(kLeftOrRight) == button_Down) {
            }
            point_bar_at_shown(menu, search.view, pressed);
            return kKeyEnter;
        }
        if (const int move = pointer_move(menu.options); move != kNothing) return move;
    }
}

// One character typed: a byte, or a lead byte and its trail byte. What forms no CP932
// character is dropped, and so is what the line has no room for.
void take_character(Menu& menu, Search& search, int key) {
    char character[3] = {static_cast<char>(key), 0, 0};
    if (nthctype(character, 0) == 1) {
        const int trail = getch();
        character[1] = static_cast<char>(trail);
        if (nthctype(character, 1) != 2 ||
            cp932_to_unicode(static_cast<unsigned char>(key), static_cast<unsigned char>(trail)) ==
                0) {
            ungetch(trail);
            return;
        }
    } else if (key < 0x20 || key == 0x7F || key >= kScanKey ||
               cp932_to_unicode(static_cast<unsigned char>(key)) == 0) {
        return;
    }
    const std::string taken(character);
    if (static_cast<int>(search.text.size() + taken.size()) > kTextColumns) return;
    search.text += taken;
    match_again(menu, search);
}

void take_back_character(Menu& menu, Search& search) {
    if (search.text.empty()) return;
    const int last = static_cast<int>(search.text.size()) - 1;
    const bool wide = last >= 1 && nthctype(search.text.c_str(), last) == 2;
    search.text.resize(static_cast<std::size_t>(last - (wide ? 1 : 0)));
    match_again(menu, search);
}

}  // namespace

void set_search_wake(void (*wake_up)()) {
    wake = wake_up;
}

SearchEnd search_menu(Menu& menu) {
    auto search = std::make_unique<Search>();
    if (!read_search_lines(menu.content, search->view)) {
        reload_changed_data(menu.content, menu.options);
        return SearchEnd::closed;
    }
    const int lev = menu.cursor.lev;
    const int i = menu.cursor.i;
    const int pi = menu.cursor.pi;
    romaji_start_loading(wake);
    match_again(menu, *search);
    SearchView& view = search->view;
    for (;;) {
        draw(menu, *search);
        const int key = next_event(menu, *search);
        switch (key) {
            case kNothing:
                if (romaji_ready() != search->romaji) match_again(menu, *search);
                break;
            case kKeyEsc:
                menu.cursor.lev = lev;
                menu.cursor.i = i;
                menu.cursor.pi = pi;
                _setcursortype(0);
                return SearchEnd::closed;
            case kKeyEnter:
                if (!bar_on_item(menu, *search)) break;
                menu.cursor.pi = menu.cursor.i;
                _setcursortype(0);
                return SearchEnd::chosen;
            case kPc98Left:  // Backspace
                take_back_character(menu, *search);
                break;
            case kCtrlU:
                search->text.clear();
                match_again(menu, *search);
                break;
            case kPc98Up:
            case kMoveUp:
            case kPc98Down:
            case kMoveDown: {
                const int step = key == kPc98Up || key == kMoveUp ? -1 : 1;
                if (const int k =
                        next_shown(menu.content, view, menu.cursor.lev, menu.cursor.i, step);
                    k != 0)
                    menu.cursor.i = k;
                break;
            }
            case kPc98Right:
            case kMoveRight:
                if (menu.cursor.lev == 0 && bar_on_item(menu, *search) &&
                    any_shown(menu.content, view, menu.cursor.i)) {
                    menu.cursor.lev = menu.cursor.i;
                    menu.cursor.i = first_shown(menu.content, view, menu.cursor.lev, 1);
                }
                break;
            case kMoveLeft:
                if (menu.cursor.lev != 0) {
                    menu.cursor.i = menu.cursor.lev;
                    menu.cursor.lev = 0;
                }
                break;
            default:
                take_character(menu, *search, key);
                break;
        }
    }
}
