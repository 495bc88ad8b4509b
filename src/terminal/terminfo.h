// The terminal's escape codes from its terminfo entry, with the ANSI forms where it has none.
#pragma once

#include <string>

struct Capabilities {
    std::string enter_alternate = "\x1b[?1049h", leave_alternate = "\x1b[?1049l";
    std::string keypad_on, keypad_off;
    std::string hide_cursor = "\x1b[?25l", show_cursor = "\x1b[?25h";
    std::string cursor_shape;  // Ss, with the DECSCUSR number; empty when it cannot be set
    std::string cursor_shape_reset;
    std::string clear = "\x1b[H\x1b[2J";
    std::string reset_attributes = "\x1b[m";
    std::string foreground = "\x1b[3%p1%dm";
    std::string background = "\x1b[4%p1%dm";
    std::string bold = "\x1b[1m";
    std::string reverse = "\x1b[7m";
    std::string move = "\x1b[%i%p1%d;%p2%dH";
    std::string ring_bell = "\a";
    int colours = 8;  // 0 with NO_COLOR set
    // Whether terminfo has an entry for $TERM, and one that places the cursor (cup): the menu
    // is drawn by placing it, so neither ANSI forms nor a plain teletype can stand in.
    bool described = false;
    bool places_cursor = false;
    bool reports_mouse = false;
    // Writing the last cell of the last row scrolls the screen (auto margins without the
    // deferred wrap).
    bool last_cell_scrolls = false;
};

// Loads the entry of $TERM for the terminal on `fd`; the ANSI forms where it has none.
Capabilities load_capabilities(int fd);
// A parameterised code with its arguments filled in; empty for an empty pattern.
std::string expand(const std::string& pattern, int a, int b = 0);
