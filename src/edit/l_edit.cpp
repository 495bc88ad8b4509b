// The external editor: the whole data file opened in the editor of option e, then reloaded.
#include <cstring>
#include <string>

#include "console/conio.h"
#include "console/dos_sys.h"
#include "edit/edit_commands.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "screen/menu_draw.h"

namespace {

// What the editor command and the data-file path may hold together, as in the DOS command
// buffer of 256 bytes.
constexpr std::size_t kCommandRoom = 244;

// The path as one shell word, whatever blanks, quotes or ";" it holds.
std::string shell_quoted(const char* text) {
    std::string quoted = "'";
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\'') {
            quoted += "'\\''";
        } else {
            quoted += *p;
        }
    }
    return quoted + "'";
}

}  // namespace

void l_edit() {
    _setcursortype(1);
    if (menu.editer[0] == '\0') return;
    if (std::strlen(menu.editer) + std::strlen(menu.data_file) > kCommandRoom) return;
    // The editor gets the terminal for its input and output, never zel's standard output,
    // which carries the chosen command to the caller.
    std::string command = "exec </dev/tty >/dev/tty 2>&1; ";
    command += menu.editer;
    command += ' ';
    command += shell_quoted(menu.data_file);
    dos_system(command.c_str());
    clrscr();
    clear_for_reload();
    read_data(menu.data_file);
    if (menu.lev != 0) {
        menu.i = menu.lev;
        menu.lev = 0;
    }
    clrscr();
    type_oya();
}
