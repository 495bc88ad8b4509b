#include "lineedit/jgetch.h"

#include "charset/charset.h"
#include "console/conio.h"

unsigned short jgetch() {
    unsigned first = static_cast<unsigned>(getch()) & 0xFF;
    if (first < 0x20) return static_cast<unsigned short>(first);
    // DEL pairs with the next byte like a lead byte does; the second byte is taken unchecked.
    if (!is_shift_jis_lead(static_cast<unsigned char>(first)) && first != 0x7F)
        return static_cast<unsigned short>(first);
    unsigned second = static_cast<unsigned>(getch()) & 0xFF;
    return static_cast<unsigned short>(first << 8 | second);
}
