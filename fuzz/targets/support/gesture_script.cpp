/*
 * Spends the rest of the fuzz input on console steps, one per pass, while a bit mask remembers
 * which buttons are still down.
 */
#include "support/gesture_script.h"

#include <string>

void script_gestures(FuzzedDataProvider& input, HeadlessConsole& console) {
    int held = 0;
    while (input.remaining_bytes() > 0) {
        // Three of the seven values give keys. Each draw uses up input, so the loop ends; once the
        // input is gone, further draws return the low end of their range.
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
            case 1:
            case 2: {
                console.keys(input.ConsumeBytesAsString(input.ConsumeIntegralInRange(1, 4)));
                break;
            }
            case 3: {
                const int button = 1 << input.ConsumeIntegralInRange(0, 2);
                held |= button;
                console.press(button);
                break;
            }
            case 4: {
                const int button = 1 << input.ConsumeIntegralInRange(0, 2);
                // A release is sent even for a button that is not down.
                held &= ~button;
                console.release(button);
                break;
            }
            case 5:
                console.move_to(input.ConsumeIntegralInRange(1, 80),
                                input.ConsumeIntegralInRange(1, 25));
                break;
            default:
                console.pause(input.ConsumeIntegralInRange(0, 300));
                break;
        }
    }
    for (int button : {1, 2, 4})
        if (held & button) console.release(button);
}
