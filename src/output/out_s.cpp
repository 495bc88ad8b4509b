#include "output/out_s.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_file.h"
#include "console/dos_stdout.h"
#include "console/dos_sys.h"
#include "console/message_writer.h"
#include "console/translation.h"
#include "menu/file_text.h"
#include "menu/read_data.h"
#include "output/exc.h"

namespace {

// A marker is a backslash and one single-byte character, and those two bytes give way to the
// choice; never more than the line has, and never a part of a character.
std::size_t replaced_length(const MenuContent& content, const char* marker_place) {
    int first = char_length(marker_place, content.encoding);
    if (marker_place[first] == '\0') return static_cast<std::size_t>(first);
    const int both = first + char_length(marker_place + first, content.encoding);
    return static_cast<std::size_t>(both);
}

// The first "<" through the first ">" after it goes, once.
void remove_first_bracket(std::string& line) {
    std::size_t open = line.find('<');
    if (open == std::string::npos) return;
    std::size_t close = line.find('>', open);
    if (close == std::string::npos) return;
    line.erase(open, close + 1 - open);
}

void cut_at_line_end(std::string& line) {
    line.resize(std::min(line.find('\n'), line.size()));
}

// Rows 1 and 2: the line with the marker's place shown as "＊".
void draw_heading(const MenuContent& content, const Options& options, std::string_view before,
                  std::string_view after) {
    clrscr();
    gotoxy(1, 1);
    textcolor(options.normal_colour);
    cprintf("%s", screen_text("**\\ replacement**\n"));
    gotoxy(2, 2);
    textcolor(options.low_colour);
    cprintf(" --%s ", shift_jis_text(before, content.encoding).c_str());
    textcolor(options.highlight_colour);
    cprintf("%s", "＊ "_sj);
    textcolor(options.low_colour);
    cprintf("%s --", shift_jis_text(after, content.encoding).c_str());
}

// Asks for every place of the set's marker, left to right. The search goes on behind each
// inserted choice, so a choice that holds its own marker is not asked for again. A set without
// a marker or without choices would be found everywhere or offer nothing: it is left alone.
// Marker and choice are the file's own bytes; the dialog shows their Shift-JIS form.
void substitute(const MenuContent& content, const Options& options, std::string& line, int set) {
    const char* marker = content.set_file_words[set][0];
    if (marker[0] == '\0' || content.set_choices[set] < 1) return;
    std::size_t from = 0;
    while (const char* found = find_mark(line.c_str() + from, marker, content.encoding)) {
        const std::size_t place = static_cast<std::size_t>(found - line.c_str());
        const std::size_t replaced = replaced_length(content, found);
        const std::string_view text(line);
        draw_heading(content, options, text.substr(0, place), text.substr(place + replaced));
        const std::string choice = content.set_file_words[set][exc(content, options, set)];
        line.replace(place, replaced, choice);
        from = place + choice.size();
    }
}

}  // namespace

Output out_s(const Menu& menu, const char* fn, int a, int b, std::string& ret_s) {
    const MenuContent& content = menu.content;
    const Options& options = menu.options;
    TextFile file;
    char buf[kFileLoaderLineSize];
    if (!open_loaded_data(content, fn, file)) return Output::data_file_changed;
    if (options.parent_line_first == 1 && a != 0) {
        if (!read_loaded_line(content, file, 0, a, buf)) return Output::data_file_changed;
        buf[std::strcspn(buf, "\n")] = '\0';
        ret_s += buf;
        ret_s += ' ';
    }
    if (!read_loaded_line(content, file, a, b, buf)) return Output::data_file_changed;
    file.close();
    // A child's line without its "/". Parent 1's copied child is parent 1's own line, which
    // keeps its first byte.
    ret_s += a != 0 && buf[0] == '/' ? buf + 1 : buf;

    remove_first_bracket(ret_s);
    cut_at_line_end(ret_s);
    ret_s += ' ';
    ret_s += content.suffix_line;
    for (int set = 0; set < content.set_count && set < kSets; ++set)
        substitute(content, options, ret_s, set);

    _setcursortype(1);
    clrscr();
    // A line that did not reach its reader must not end the run as a choice.
    if (dos_puts(ret_s.c_str(), content.encoding) == EOF || std::fflush(stdout) != 0) {
        const int error = errno;
        // A reader that has gone is told nothing: the run ends as SIGPIPE ends a program.
        if (error != EPIPE)
            write_message(message_text("the output line could not be written"),
                          system_reason(error));
        return Output::write_failed;
    }
    return Output::written;
}
