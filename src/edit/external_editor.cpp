// The external editor: the whole data file opened in the editor of option e, or from F4 in the
// user's own, then reloaded.
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset/argument_charset.h"
#include "console/conio.h"
#include "console/dos_sys.h"
#include "console/translation.h"
#include "edit/command_screen.h"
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

struct Editor {
    std::string command;  // shell text, run as a shell runs $EDITOR
    std::string name;     // as the user knows it, in the terminal's charset
};

// Debian's sensible-editor knows the user's choice of editor where it is installed.
Editor users_editor() {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return {value, value};
    }
    return {"\"$(command -v sensible-editor || echo vi)\"", "sensible-editor, vi"};
}

// On the screen, not on standard output: that carries the chosen command to the caller.
void say_not_started(const Options& options, const Editor& editor) {
    clrscr();
    textcolor(options.highlight_colour);
    cprintf("%s\r\n", screen_text("The editor could not be started."));
    textcolor(options.low_colour);
    cprintf("%s\r\n", argument_to_cp932(editor.name).c_str());
    cprintf("   ****   Hit Any Key *****");
    wait_for_any_key();
}

void run_editor(Menu& menu, const Editor& editor) {
    // The editor gets the terminal for its input and output, never zel's standard output,
    // which carries the chosen command to the caller.
    std::string command = "exec </dev/tty >/dev/tty 2>&1; ";
    command += editor.command;
    command += ' ';
    command += shell_quoted(menu.content.data_file);
    if (command_not_started(dos_system(command.c_str()))) say_not_started(menu.options, editor);
    clrscr();
    clear_for_reload(menu.content, menu.options);
    read_data(menu.content, menu.options, menu.content.data_file);
    if (menu.cursor.lev != 0) {
        menu.cursor.i = menu.cursor.lev;
        menu.cursor.lev = 0;
    }
    clrscr();
    type_oya(menu);
}

}  // namespace

void external_editor(Menu& menu) {
    _setcursortype(1);
    if (menu.options.editor_command[0] == '\0') return;
    if (std::strlen(menu.options.editor_command) + std::strlen(menu.content.data_file) >
        kCommandRoom)
        return;
    run_editor(menu, {menu.options.editor_command, menu.options.editor_command});
}

void external_editor_by_key(Menu& menu) {
    if (menu.options.editor_command[0] != '\0') {
        external_editor(menu);
        return;
    }
    _setcursortype(1);
    run_editor(menu, users_editor());
}
