#include "screen/search_menu.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
#include "screen/marked_text.h"
#include "screen/menu_draw.h"
#include "screen/pointing.h"
#include "screen/search_tree.h"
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
    std::string text;      // Shift-JIS, as typed
    bool romaji = false;   // the dictionary took part in the last match
    bool settled = false;  // the loading of the dictionary had ended by the last match
    int rows = 0;          // the terminal showed so many when the search was drawn
    SearchTree tree;       // the menus this one chains to
};

bool bar_on_item(const Menu& menu, const Search& search) {
    return menu.cursor.i >= 1 && menu.cursor.i <= menu.content.entry_count[menu.cursor.lev] &&
           search.view.shown[menu.cursor.lev][menu.cursor.i];
}

// The bar goes to the first item that itself matches at or after the one it was on, into its
// list when only a child matches, so that Enter chooses a match; with no match at all an open
// list is left for the parents.
void place_bar(Menu& menu, const Search& search) {
    if (first_match(menu.content, search.view, menu.cursor.lev, menu.cursor.i)) return;
    if (first_chaining_match(search.tree, menu, menu.cursor.lev, menu.cursor.i)) return;
    if (menu.cursor.lev != 0) {
        menu.cursor.i = menu.cursor.lev;
        menu.cursor.lev = 0;
    }
}

// `keep_bar`: the bar stays where the user put it while it is on a shown item.
void match_again(Menu& menu, Search& search, bool keep_bar = false) {
    search.romaji = romaji_ready();
    search.settled = romaji_settled();
    filter_menu(menu.content, search.view, search.text);
    match_search_tree(search.tree, menu, search.view, search.text);
    // An open chained menu keeps the bar on the entry that leads to it.
    if (!search.tree.open() && !(keep_bar && bar_on_item(menu, search))) place_bar(menu, search);
}

int item_colour(const Menu& menu, int l, int k) {
    return menu.cursor.lev == l && menu.cursor.i == k ? bar_attribute(menu.options.highlight_colour)
                                                      : menu.options.low_colour;
}

// "%2d:%s" as the full menu writes an item, its label marked.
void write_shown_item(const Menu& menu, const SearchView& view, int l, int k) {
    const int colour = item_colour(menu, l, k);
    textcolor(colour);
    cprintf("%2d:", k);
    std::vector<bool> marked;
    mark_matches(view, menu.content.item[l][k], view.line[l][k].readings, 0, marked);
    write_marked(menu.content.item[l][k], marked, colour, kScreenColumns);
    textcolor(menu.options.low_colour);  // the bar ends with its label, as on the full menu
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
        write_shown_item(menu, view, 0, p);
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
        write_shown_item(menu, view, parent, c);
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

// The dictionary may still find what the text finds nothing for: no count is known yet.
bool count_unknown(const SearchView& view) {
    return view.matches == 0 && view.romaji_asked && !romaji_settled();
}

bool romaji_needs_dictionary(const SearchView& view) {
    return view.matches == 0 && view.romaji_asked && romaji_settled() && !romaji_ready();
}

// What the line says after the text, from `column` to before the count: why the item under the
// bar is there when its label does not show it (its command, marked), or that romaji needs the
// dictionary.
void draw_search_note(const Menu& menu, const Search& search, int column) {
    const int room = kCountColumn - 1 - column;
    if (room < 1) return;
    if (romaji_needs_dictionary(search.view)) {
        gotoxy(column, bottom_row(menu.options));
        textcolor(menu.options.low_colour);
        const std::string_view note = screen_text("romaji needs the dictionary (cmigemo-common)");
        cprintf("%.*s", static_cast<int>(fitting(note, room)), note.data());
        return;
    }
    if (const std::string_view file = tree_file_shown(search.tree, menu, search.view);
        !file.empty()) {
        gotoxy(column, bottom_row(menu.options));
        textcolor(menu.options.low_colour);
        const std::string name = shift_jis_form(file);
        cprintf("%.*s", static_cast<int>(fitting(name, room)), name.c_str());
        return;
    }
    const int l = menu.cursor.lev;
    const int k = menu.cursor.i;
    if (!bar_on_item(menu, search) || !search.view.matched[l][k] ||
        text_matches(search.view, menu.content.item[l][k]))
        return;
    gotoxy(column, bottom_row(menu.options));
    std::size_t from = 0;
    const std::string command = command_of(search.view, l, k, from);
    std::vector<bool> marked;
    mark_matches(search.view, command, search.view.line[l][k].readings, from, marked);
    write_marked(command, marked, menu.options.low_colour, room);
}

// "/" and the text with the cursor after it, the note, and the count of matching items at the
// right.
void draw_search_line(const Menu& menu, const Search& search) {
    const Options& options = menu.options;
    const int row = bottom_row(options);
    gotoxy(1, row);
    textcolor(options.normal_colour);
    clreol();
    cprintf("/%s", search.text.c_str());
    const int text_end = 2 + static_cast<int>(search.text.size());
    draw_search_note(menu, search, text_end + 2);
    gotoxy(kCountColumn, row);
    textcolor(options.normal_colour);
    if (search.view.matches != 0) {
        cprintf(screen_text("%d found"), search.view.matches);
    } else if (!count_unknown(search.view)) {
        cprintf("%s", screen_text("no match"));
    }
    gotoxy(text_end, row);
    _setcursortype(1);
}

void draw(const Menu& menu, Search& search) {
    search.rows = shown_rows();
    textcolor(menu.options.low_colour);
    clrscr();
    draw_parents(menu, search.view);
    prepare_tree_column(search.tree, menu, search.view);
    if (!draw_tree_column(search.tree, menu, search.view)) draw_children(menu, search.view);
    draw_search_line(menu, search);
}

int pointer_move(const Options& options) {
    const int motion = pointer_motion(options, static_cast<std::int16_t>(get_MouseX()),
                                      static_cast<std::int16_t>(get_MouseY()));
    if (motion == 0) return kNothing;
    put_pointer_home(options.mouse_step_x, options.mouse_step_y);
    static constexpr int kMoves[] = {kMoveUp, kMoveDown, kMoveLeft, kMoveRight};
    return kMoves[motion - 2];
}

ShownItem shown_in(const SearchView& view) {
    return [&view](int l, int k) { return view.shown[l][k]; };
}

// False where there is no entry and the bar stays.
bool put_bar_on(Menu& menu, std::optional<MenuEntry> entry) {
    if (!entry) return false;
    menu.cursor.lev = entry->lev;
    menu.cursor.i = entry->i;
    return true;
}

// The bar follows the pointer onto a shown item, and goes to what a click chooses before it
// is chosen, as on the full menu.
bool point_bar_at_shown(Menu& menu, const SearchView& view, std::optional<TextCell> cell) {
    return cell && put_bar_on(menu, item_at(menu, *cell, shown_in(view)));
}
bool point_click(Menu& menu, const SearchView& view, std::optional<TextCell> pressed) {
    return put_bar_on(menu, clicked_entry(menu, pressed, shown_in(view)));
}

// The next key, a left click (Enter, on the item clicked) or a step of the pointer; kNothing
// when a click chose nothing, the pointer moved the bar, the dictionary came in between, or the
// terminal's rows changed and the search line must go to its new bottom row. The right and middle
// buttons start nothing here.
int next_event(Menu& menu, const Search& search) {
    const auto changed = [&search] {
        return romaji_ready() != search.romaji || romaji_settled() != search.settled ||
               shown_rows() != search.rows || search.tree.arriving();
    };
    // Each read of the keyboard or the mouse may wait: what changed during a wait is seen
    // before the next one.
    for (;;) {
        if (changed()) return kNothing;
        if (kbhit()) {
            const int key = getch();
            return key == 0 ? kScanKey | getch() : key;
        }
        if (changed()) return kNothing;
        if (get_Button(kLeftButton) == button_Down) {
            const std::optional<TextCell> pressed = last_press_cell(kLeftButton);
            while (get_Button(kLeftOrRight) == button_Down) {
            }
            // The way to the click is no step of the bar.
            put_pointer_home(menu.options.mouse_step_x, menu.options.mouse_step_y);
            return point_click(menu, search.view, pressed) ? kKeyEnter : kNothing;
        }
        if (point_bar_at_shown(menu, search.view, pointer_cell_moved())) return kNothing;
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

// The chained menus, once read, and the dictionary, once loaded, take part in the match; the
// chained menus leave the bar where the user put it.
void take_arrivals(Menu& menu, Search& search) {
    if (search_tree_arrived(search.tree) && !search.tree.tree->menus.empty())
        match_again(menu, search, true);
    if (romaji_ready() != search.romaji) match_again(menu, search);
    search.settled = romaji_settled();
}

// Enter: the item under the bar, or in an open chained menu the route to it; false when the bar
// is on none.
bool choose(Menu& menu, const Search& search) {
    return (search.tree.open() && choose_tree_row(search.tree, menu)) || bar_on_item(menu, search);
}

// The moves in an open chained menu, and Right onto one; false when the key is not theirs.
bool take_tree_key(Menu& menu, Search& search, int key) {
    switch (key) {
        case kPc98Up:
        case kMoveUp:
            return tree_step(search.tree, -1);
        case kPc98Down:
        case kMoveDown:
            return tree_step(search.tree, 1);
        case kPc98Right:
        case kMoveRight:
            return tree_right(search.tree, menu, search.view);
        case kMoveLeft:
            return tree_left(search.tree);
        default:
            return false;
    }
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
    start_search_tree(search->tree, menu, wake);
    romaji_start_loading(wake);
    match_again(menu, *search);
    SearchView& view = search->view;
    for (;;) {
        draw(menu, *search);
        const int key = next_event(menu, *search);
        if (take_tree_key(menu, *search, key)) continue;
        switch (key) {
            case kNothing:
                take_arrivals(menu, *search);
                break;
            case kKeyEsc:
                menu.cursor.lev = lev;
                menu.cursor.i = i;
                menu.cursor.pi = pi;
                _setcursortype(0);
                return SearchEnd::closed;
            case kKeyEnter:
                if (!choose(menu, *search)) break;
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
