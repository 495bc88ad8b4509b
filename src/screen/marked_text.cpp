/*
 * Cuts Shift-JIS text to the columns available and writes it as runs of equal marking.
 */
#include "screen/marked_text.h"

#include "charset/charset.h"
#include "console/conio.h"

// Flips one bit, so 7 gives 15 and 15 gives 7.
int marked_colour(int colour) {
    return colour ^ 0x08;
}

std::size_t fitting(std::string_view text, int room) {
    std::size_t end = 0;
    while (end < text.size()) {
        const bool pair =
            end + 1 < text.size() && is_shift_jis_lead(static_cast<unsigned char>(text[end]));
        const std::size_t length = pair ? 2 : 1;
        // With room 3, two double-byte characters give 2: the second would straddle the edge.
        if (static_cast<int>(end + length) > room) break;
        end += length;
    }
    return end;
}

// `marked` needs an entry for every byte that fits; it is indexed unchecked.
void write_marked(std::string_view text, const std::vector<bool>& marked, int colour, int room) {
    const std::size_t end = fitting(text, room);
    for (std::size_t at = 0; at < end;) {
        std::size_t run = at;
        while (run < end && marked[run] == marked[at]) ++run;
        textcolor(marked[at] ? marked_colour(colour) : colour);
        cprintf("%.*s", static_cast<int>(run - at), text.data() + at);
        at = run;
    }
    textcolor(colour);
}
