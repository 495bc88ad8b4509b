#include "lineedit/jgetch.h"

#include "console/conio.h"

unsigned short jgetch() {
    unsigned first = static_cast<unsigned>(getch()) & 0xFF;
    if (first < 0x20) return static_cast<unsigned short>(first);
    // DEL pairs with the next byte like a lead byte does; the second byte is taken unchecked.
    bool lead = (first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC);
    if (!lead && first != 0x7F) return static_cast<unsigned short>(first);
    unsigned second = static_cast<unsigned>(getch()) & 0xFF;
    return static_cast<unsigned short>(first << 8 | second);
}
