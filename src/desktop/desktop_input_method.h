// The desktop's input method (fcitx5, fcitx or IBus) offered to the simulated machine as a
// resident input method with the MS-KANJI style interface (device "MS$KANJI"), through its
// command-line controller.
#pragma once

#include "desktop/controller.h"

// The longest a key waits for the input method to reach the state asked for: a search and a
// switch, each call within its own bound.
inline constexpr int kSettleMs = 5 * kControllerAnswerMs;

// The process reaches the user's desktop input method only from a terminal and with a graphical
// session in sight: a login over SSH without one would switch its own machine's input method.
bool host_session_visible(bool standard_input_is_terminal, const char* display,
                          const char* wayland_display);

// At boot: when the session is visible, installs the host's input method (below).
bool offer_host_input_method();

// Installs the driver behind device "MS$KANJI" unless the session names an input method that is
// none of fcitx5, fcitx and IBus (then returns false), and starts the search for the framework
// that runs beside the program: nothing here waits for a controller. The driver's switches are
// carried out in turn by that worker, each call of a controller within kControllerAnswerMs,
// made only while its framework still runs (and for fcitx only while zel's own window has the
// focus), and its reads answer what the last switch left; an input method that zel has left
// otherwise than it found it is given back when the program exits (IBus's engine by the last
// zel of the session out).
bool install_host_input_method();
// Waits, at most `most_ms`, until the search and every switch asked for so far are done: a key
// is acted on only with the input method in the state the program asked for.
void host_input_method_settle(int most_ms = kSettleMs);
// Gives back what the run switched and ends the worker, each call within its bound; at exit
// too. Nothing once done.
void give_back_host_input_method();
// Part of dos_machine_reset: the machine holds no host input method.
void host_input_method_reset();
