#include "run/main_loop.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/conio.h"
#include "console/dos_file.h"
#include "console/dos_sys.h"
#include "edit/edit_commands.h"
#include "input/mymouse.h"
#include "input_method/fep.h"
#include "menu/chained_file.h"
#include "menu/read_data.h"
#include "output/out_s.h"
#include "screen/do_loop.h"
#include "screen/menu_draw.h"

namespace {

struct Pointer {
    unsigned x = 0;
    unsigned y = 0;
};

// The driver's state is saved for the end of the run; the pointer stays hidden.
void take_mouse() {
    Save_Mousestate(buffer_size);
    init_Mouse();
    mouse_state().reg.r_ax = 1;
    call_Mouse();
    hide_MouseCursor();
}

// The pointer's position as found, which the end of the run gives back.
Pointer set_up_mouse() {
    do_Mouse();
    unsigned storage = 0;
    // A note for the user, kept off standard output, which carries only the output line.
    if (Get_StorageRequire(&storage) == 0xFFFF) std::fputs("mouse ??", stderr);
    take_mouse();
    Pointer found;
    found.x = get_MouseX();
    found.y = get_MouseY();
    return found;
}

// The chosen entry's line, read again from the data file in its own encoding; false when the
// file no longer holds the lines the menu shows.
bool read_chosen_line(const Menu& menu, char (&buf)[kFileLoaderLineSize]) {
    TextFile file;
    return open_loaded_data(menu.content, menu.content.data_file, file) &&
           read_loaded_line(menu.content, file, menu.cursor.lev, menu.cursor.i, buf);
}

// Nothing is done with a line the menu did not show: the menu comes back as the file is now,
// the cursor on the parent it was on.
void reload_for_the_user(Menu& menu) {
    menu.options.c_pos = menu.cursor.lev == 0 ? menu.cursor.i : menu.cursor.lev;
    menu.cursor.lev = 0;
    reload_changed_data(menu.content, menu.options);
}

// Loads the file the line names, with the cursor on parent 1; false when it names none.
bool chain_to(Menu& menu, const char* line) {
    char file[kPathSize];
    const Chain chain = chained_file(menu, line, file);
    if (chain == Chain::none || !data_file_readable(file)) return false;
    std::strcpy(menu.content.data_file, file);
    menu.options.no_parent_choice = chain == Chain::file_with_option_k ? 1 : 0;
    clear_for_reload(menu.content, menu.options);
    menu.cursor.lev = 0;
    menu.cursor.i = 1;
    menu.options.c_pos = 1;
    read_data(menu.content, menu.options, menu.content.data_file);
    clrscr();
    // The click that chose the line must not act on the new menu.
    wait_ButtonUp(kLeftOrRight);
    return true;
}

// The next choice of a route the search found, made on the menu just loaded as the user would
// make it, the menu on the screen with the bar on it; false when the route is over, or the menu
// no longer holds the entry the search showed (the user then chooses).
bool take_route_step(Menu& menu) {
    Route& route = menu.route;
    if (route.next >= route.count) return false;
    const RouteStep step = route.steps[static_cast<std::size_t>(route.next++)];
    const MenuContent& content = menu.content;
    if (step.lev < 0 || step.lev > content.entry_count[0] || step.i < 1 ||
        step.i > content.entry_count[step.lev] ||
        std::strcmp(content.item[step.lev][step.i], step.label) != 0) {
        route = Route{};
        return false;
    }
    menu.cursor.lev = step.lev;
    menu.cursor.i = menu.cursor.pi = step.i;
    type_oya(menu);
    if (step.lev != 0) {
        draw_open_parent(menu, step.lev);
    } else if (content.entry_count[step.i] >= 1) {
        ko_print(menu, step.i);
    }
    draw_bar(menu);
    return true;
}

// The selection until an entry is chosen that chains to no other data file.
int choose_entry(Menu& menu) {
    for (;;) {
        int rc = 0;
        if (take_route_step(menu)) {
            rc = menu.cursor.i;
        } else {
            rc = do_loop(menu);
            fep_term();
        }
        if (menu.cursor.lev == 0 && menu.options.no_parent_choice == 1) {
            menu.route = Route{};
            continue;
        }
        char buf[kFileLoaderLineSize];
        if (!read_chosen_line(menu, buf)) {
            menu.route = Route{};
            reload_for_the_user(menu);
            continue;
        }
        if (std::strchr(buf, '?') == nullptr || !chain_to(menu, buf)) {
            menu.route = Route{};
            return rc;
        }
    }
}

}  // namespace

void main_loop(Menu& menu) {
    install_edit_commands();
    const Pointer found = set_up_mouse();
    for (;;) {
        const int rc = choose_entry(menu);
        textcolor(menu.options.low_colour);
        clrscr();
        _setcursortype(1);
        char prefix[kPrefixSize];
        std::snprintf(prefix, sizeof prefix, "%d/%d ", menu.cursor.lev, rc);
        std::string ret_s = prefix;
        Restor_Mousestate(buffer_size);
        const Output written = out_s(menu, menu.content.data_file, menu.cursor.lev, rc, ret_s);
        if (written == Output::data_file_changed) {
            take_mouse();
            reload_for_the_user(menu);
            continue;
        }
        set_MouseCursor(found.x, found.y);
        dos_exit(written == Output::write_failed ? 255 : menu.cursor.lev * 30 + menu.cursor.i);
    }
}
