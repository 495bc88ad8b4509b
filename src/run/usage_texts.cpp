/*
 * Builds the texts a run prints outside the menu and writes them to standard output or standard
 * error. The fixed texts are constants marked with text_id, and each passes through message_text
 * only when it is written. Most reports hand a subject and a reason to write_message; those that
 * need more guidance add the synopsis or the pointer to --help after it. Nothing here ends the
 * run: start_up picks the exit status after the call, and show_help returns its success for that
 * purpose.
 */
#include "run/usage_texts.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "charset/visible_controls.h"
#include "console/message_writer.h"
#include "console/translation.h"

namespace {

constexpr const char* kSeeHelp = text_id("Try 'zel --help' for more information.");

// Shared by the help and the reports of a missing menu file, so its last line has to end in a
// newline: other text follows it directly.
constexpr const char* kSynopsis = text_id(
    "Usage: zel MENUFILE [OPTION ...]\n"
    "       zel v | --help | --version | --init\n");

// Must agree with apply_option and start_up, which hold the real letters and the default step of
// 20. The advice to tell a choice by its output matters because statuses overlap: list 8, entry 15
// gives 8*30+15 = 255, the same as a failure, and list 4, entry 10 gives 130, the same as Esc.
constexpr const char* kHelp = text_id(
    "Show the menu of MENUFILE on the terminal and write the chosen line to standard output.\n"
    "\n"
    "Options follow the menu file, in lower case and without a '-': the first letter picks\n"
    "the option, the rest is its value.\n"
    "  pN          start with the bar on parent N\n"
    "  xN, yN      mouse steps: how far the pointer moves for one step (default 20)\n"
    "  chN clN cnN colours (0-15) of the bar, the other items and the titles\n"
    "  w           for a chosen child, write its parent's line first\n"
    "  eCOMMAND    external editor (F4, or the right button held and one left click)\n"
    "  dDIR/       directory of chained menu files, with its final '/'\n"
    "  tTEXT       text put in place of the first '$' of each title\n"
    "  l           29 parents and 29 children instead of 20\n"
    "  k           parents cannot be chosen, only children\n"
    "  v           (as the first argument) the option list of the DOS version\n"
    "  --help      this text; --version  the version\n"
    "  --init      put the example menu at ~/.config/zel/menu.dat, which zel alone opens\n"
    "\n"
    "Keys:\n"
    "  Up Down (Ctrl-K Ctrl-J)  move the bar\n"
    "  Right (Ctrl-L)           open a parent's children; Left, Backspace: back\n"
    "  Enter, left click        choose; digits: choose by number\n"
    "  /                        find by typing (romaji too; Esc gives the menu back)\n"
    "  Ins add  F2 edit  Del/F8 delete  F5 copy  F4 external editor\n"
    "  Esc, Ctrl-C              leave without a choice\n"
    "\n"
    "The output is one line, \"list/entry line suffix\", in the menu file's own bytes.\n"
    "\n"
    "Exit status:\n"
    "  list*30+entry  the chosen entry, in its low 8 bits (tell a choice by its output)\n"
    "  130            Esc or Ctrl-C: nothing chosen\n"
    "  255            the menu file cannot be read, a wrong argument, no usable terminal\n"
    "  0              after v, --help and --version\n"
    "\n"
    "Manual: man zel\n");

// Ends a message that says what went wrong with the synopsis and where to read more.
void write_see_help() {
    const std::string hint = message_text(kSeeHelp) + "\n";
    std::fputs(hint.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool show_help() {
    const std::string text = message_text(kSynopsis) + message_text(kHelp);
    // Standard output may be buffered, so a full count from fwrite is not yet proof of writing;
    // the flush brings out a late error such as a full disk. The caller reads errno for the
    // reason, so nothing that could change it belongs after these calls.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

void report_no_menu_file() {
    write_message("", message_text("a menu file is needed"));
    const std::string synopsis = message_text(kSynopsis);
    std::fputs(synopsis.c_str(), stderr);
    write_see_help();
}

void report_no_default_menu(const std::string& path) {
    write_message(path, message_text("no menu file given, and none here"));
    const std::string hint =
        message_text("'zel --init' puts the example menu there to start from.\n") +
        message_text(kSynopsis);
    std::fputs(hint.c_str(), stderr);
    write_see_help();
}

// Goes to standard output without write_message, so the line supplies its own "zel: " prefix and
// newline.
void report_menu_started(const std::string& path) {
    const std::string line =
        "zel: " + quoted_name(path) + ": " +
        message_text("the example menu is here now; 'zel' opens it, any editor changes it") + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void report_menu_already_there(const std::string& path) {
    write_message(path, message_text("already there; left as it is"));
}

void report_no_place_for_menu() {
    write_message("", message_text("neither XDG_CONFIG_HOME nor HOME is an absolute path: no "
                                   "place for the default menu"));
}

void report_unknown_option(const char* argument) {
    write_message(argument, message_text("no such option"));
    write_see_help();
}

// Reached only for an unknown first byte: a known letter with a bad rest, such as "cz", is passed
// over by apply_option without this message.
void report_ignored_option(const char* argument) {
    write_message(argument, message_text("unknown option, ignored"));
}

void report_unopened_console(TerminalOpening opening) {
    const char* term = std::getenv("TERM");
    // getenv gives null when TERM is unset, and a null pointer must not be appended to a string,
    // so it counts as empty here.
    const std::string subject = std::string("TERM=") + (term ? term : "");
    switch (opening) {
        case TerminalOpening::opened:
            break;
        case TerminalOpening::no_terminal:
            write_message("/dev/tty", message_text("no terminal to show the menu on"));
            break;
        case TerminalOpening::no_description:
            // Unset and empty are reported alike, since the subject would otherwise read "TERM="
            // with nothing behind it.
            if (!term || !*term) {
                write_message("TERM", message_text("not set"));
                break;
            }
            write_message(subject, message_text("no terminfo description of this terminal"));
            break;
        case TerminalOpening::no_cursor_addressing:
            write_message(subject, message_text("this terminal cannot place the cursor"));
            break;
    }
}
