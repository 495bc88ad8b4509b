#include "terminal/terminfo.h"

#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// The length of a padding request "$<5>", "$<2.5*>", "$<20/>" at the start of `text`; 0 when
// it holds none.
std::size_t padding_length(std::string_view text) {
    if (text.size() < 4 || text[0] != '$' || text[1] != '<') return 0;
    std::size_t k = 2;
    bool digits = false;
    while (k < text.size() && ((text[k] >= '0' && text[k] <= '9') || text[k] == '.')) {
        digits = digits || text[k] != '.';
        ++k;
    }
    while (k < text.size() && (text[k] == '*' || text[k] == '/')) ++k;
    return digits && k < text.size() && text[k] == '>' ? k + 1 : 0;
}

// A terminfo string capability; empty when the terminal has none. Padding is a delay for
// terminals of the serial-line age, which today's emulators do not need: it is dropped, never
// sent as text.
std::string capability(const char* name) {
    char* value = tigetstr(name);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): tigetstr's own (char*)-1, not a string capability
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    std::string_view text(value);
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        const std::size_t padding = padding_length(text.substr(k));
        if (padding > 0) {
            k += padding;
        } else {
            out += text[k++];
        }
    }
    return out;
}

Capabilities terminfo_capabilities(int fd) {
    Capabilities caps;
    const char* term = std::getenv("TERM");
    const std::string name = term ? term : "";
    // Terminals of the xterm family report the mouse even when their entry does not say so.
    for (const char* family : {"xterm", "tmux", "screen", "rxvt", "alacritty", "kitty", "foot",
                               "wezterm", "vte", "gnome", "konsole", "st-", "mlterm"}) {
        if (name.rfind(family, 0) == 0) caps.reports_mouse = true;
    }
    int error = 0;
    if (setupterm(nullptr, fd, &error) != 0) return caps;  // no entry for $TERM
    caps.described = true;
    caps.places_cursor = !capability("cup").empty();
    caps.enter_alternate = capability("smcup");
    caps.leave_alternate = capability("rmcup");
    caps.keypad_on = capability("smkx");
    caps.keypad_off = capability("rmkx");
    caps.hide_cursor = capability("civis");
    caps.show_cursor = capability("cnorm");
    caps.cursor_shape = capability("Ss");
    caps.cursor_shape_reset = capability("Se");
    caps.foreground = capability("setaf");
    caps.background = capability("setab");
    caps.bold = capability("bold");
    caps.colours = std::max(0, tigetnum("colors"));
    // Without these the screen cannot be drawn at all: the ANSI forms stay.
    for (auto [field, cap] :
         {std::pair{&caps.clear, "clear"}, std::pair{&caps.reset_attributes, "sgr0"},
          std::pair{&caps.move, "cup"}, std::pair{&caps.ring_bell, "bel"},
          std::pair{&caps.reverse, "rev"}}) {
        if (std::string value = capability(cap); !value.empty()) *field = value;
    }
    if (!capability("kmous").empty()) caps.reports_mouse = true;
    caps.last_cell_scrolls = tigetflag("am") == 1 && tigetflag("xenl") != 1;
    return caps;
}

}  // namespace

Capabilities load_capabilities(int fd) {
    Capabilities caps = terminfo_capabilities(fd);
    // The user asks for no colours at all (no-color.org).
    if (const char* no_colour = std::getenv("NO_COLOR"); no_colour && *no_colour) caps.colours = 0;
    return caps;
}

std::string expand(const std::string& pattern, int a, int b) {
    if (pattern.empty()) return {};
    const char* text = tiparm(pattern.c_str(), a, b);
    return text ? text : "";
}
