// The keys and mouse reports a terminal (or a test's script) sent, in the order they came. The
// keyboard reads and the mouse driver's reads take from this one line: a key is given only once
// every button change before it was taken in and has stood for a polling pass, and a button
// change only once the keys before it were read, so that whatever reads both sees everything in
// its order.
#pragma once

#include <functional>

#include "machine/mouse_report.h"

// Where the mouse driver takes a report in. `read`: a read of the driver took it; without, it
// came while nothing read the mouse, and a wheel notch then moves nothing.
using MouseReportSink = std::function<void(const MouseReport& report, bool read)>;

// A button change or wheel notch taken in stands for this many polls (keyboard polls and driver
// reads alike) before the next one is taken in, unless the program paused meanwhile (it acted
// on what it saw: a double click, a command run): a polling pass (the menu and the field editor
// poll six times a pass) must see every state.
inline constexpr int kDwellPolls = 12;

// Empties the line and forgets who read what; the sink stays.
void input_queue_reset();
// The mouse driver, once installed, takes the reports; without a sink they are dropped.
void input_set_mouse_sink(MouseReportSink sink);

void input_key_arrived(unsigned char byte);
void input_mouse_arrived(const MouseReport& report);

// A poll of the keyboard: true when the next thing in line is a key, and the last button change
// or notch has stood long enough for the loop to see it first (it may have come in at a read
// after the loop's own test of the buttons).
bool input_key_poll();
// The next key; only after input_key_poll() said there is one.
unsigned char input_take_key();
// A read of the mouse driver: takes in the reports it may. True when it took any.
bool input_mouse_poll();
// Takes in the motion at the front of the line, before the program puts the pointer somewhere:
// a driver would have moved the pointer already, and the new place overrides it. Motion behind
// a key, a button change or a wheel notch waits: it came after them, and moves the pointer from
// its new place.
void input_take_leading_motion();
// The program paused: the next button change may be taken in at once.
void input_paused();

// Nothing at all is waiting.
bool input_queue_empty();
// A wait for input may sleep: nothing is waiting, and the loop has had a pass to see what the
// mouse driver took in last.
bool input_may_sleep();
// A read of the mouse driver may sleep: nothing waits that this read or the keyboard polls of
// the same loop would take.
bool input_mouse_may_sleep();
