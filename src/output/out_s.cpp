#include "output/out_s.h"

#include <cstdio>
#include <cstring>

#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_file.h"
#include "console/dos_stdout.h"
#include "console/dos_sys.h"
#include "menu/read_data.h"
#include "output/exc.h"

namespace {

// Bytes of the character that begins at `text`: a lead byte takes its trail byte with it.
int char_length(const char* text) {
    return nthctype(text, 0) == 1 && text[1] != '\0' ? 2 : 1;
}

// A marker is a backslash and one single-byte character, and those two bytes give way to the
// choice; never more than the line has, and never half of a double-byte character.
int replaced_length(const char* marker_place) {
    int first = char_length(marker_place);
    if (marker_place[first] == '\0') return first;
    return first + char_length(marker_place + first);
}

// The first "<" through the first ">" after it goes, once.
void remove_first_bracket(char* line) {
    char* open = std::strchr(line, '<');
    if (open == nullptr) return;
    char* close = std::strchr(open, '>');
    if (close == nullptr) return;
    std::memmove(open, close + 1, std::strlen(close + 1) + 1);
}

void cut_at_line_end(char* line) {
    line[std::strcspn(line, "\n")] = '\0';
}

// Rows 1 and 2: the line with the marker's place shown as "＊".
void draw_heading(const char* line, const char* marker_place, const char* after) {
    clrscr();
    gotoxy(1, 1);
    textcolor(menu.c_normal);
    cprintf("%s", "**\\文字の変換**\n"_sj);
    gotoxy(2, 2);
    textcolor(menu.c_low);
    cprintf(" --%.*s ", static_cast<int>(marker_place - line), line);
    textcolor(menu.c_hight);
    cprintf("%s", "＊ "_sj);
    textcolor(menu.c_low);
    cprintf("%s --", after);
}

// Asks for every place of the set's marker, left to right. The search goes on behind each
// inserted choice, so a choice that holds its own marker is not asked for again. A set without
// a marker or without choices would be found everywhere or offer nothing: it is left alone.
void substitute(char* line, int set) {
    const char* marker = menu.exc_i[set][0];
    if (marker[0] == '\0' || menu.exc_cc[set] < 1) return;
    char* from = line;
    while (const char* found = find_mark(from, marker)) {
        char* place = line + (found - line);
        char* after = place + replaced_length(place);
        draw_heading(line, place, after);
        const char* choice = menu.exc_i[set][exc(set)];
        std::size_t length = std::strlen(choice);
        std::memmove(place + length, after, std::strlen(after) + 1);
        std::memcpy(place, choice, length);
        from = place + length;
    }
}

}  // namespace

const char* find_mark(const char* text, const char* mark) {
    std::size_t length = std::strlen(mark);
    for (const char* p = text; *p != '\0'; p += char_length(p))
        if (std::strncmp(p, mark, length) == 0) return p;
    return nullptr;
}

int out_s(const char* fn, int a, int b, char* ret_s) {
    TextFile file;
    char buf[kLoaderLineSize];
    if (!open_loaded_data(fn, file)) return kDataFileChanged;
    if (menu.w_f == 1 && a != 0) {
        if (!read_loaded_line(file, 0, a, buf)) return kDataFileChanged;
        cut_at_line_end(buf);
        std::strcat(ret_s, buf);
        std::strcat(ret_s, " ");
    }
    if (!read_loaded_line(file, a, b, buf)) return kDataFileChanged;
    file.close();
    // A child's line without its "/". Parent 1's copied child is parent 1's own line, which
    // keeps its first byte.
    std::strcat(ret_s, a != 0 && buf[0] == '/' ? buf + 1 : buf);

    remove_first_bracket(ret_s);
    cut_at_line_end(ret_s);
    std::strcat(ret_s, " ");
    std::strcat(ret_s, menu.add_com);
    for (int set = 0; set < menu.exc_c && set < kSets; ++set) substitute(ret_s, set);

    _setcursortype(1);
    clrscr();
    // A line that did not reach its reader must not end the run as a choice.
    if (dos_puts(ret_s) == EOF || std::fflush(stdout) != 0) {
        std::fputs("zel: the output line could not be written\n", stderr);
        return -1;
    }
    return 0;
}
