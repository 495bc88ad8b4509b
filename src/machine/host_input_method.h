// The desktop's input method (fcitx5, fcitx or IBus) offered to the simulated machine as a
// resident input method with the MS-KANJI style interface (device "MS$KANJI"), through its
// command-line controller.
#pragma once

// How long a call of the controller may take before it counts as not answering (and is killed).
inline constexpr int kControllerAnswerMs = 200;

// The process reaches the user's desktop input method only from a terminal and with a graphical
// session in sight: a login over SSH without one would switch its own machine's input method.
bool host_session_visible(bool standard_input_is_terminal, const char* display,
                          const char* wayland_display);

// At boot: when the session is visible, installs the host's input method (below).
bool offer_host_input_method();

// Asks fcitx5-remote, then fcitx-remote, for the state, then `ibus engine` for the engine in use
// (a keyboard-layout engine, "xkb:...", meaning off); the first that answers within
// kControllerAnswerMs in all becomes the driver behind device "MS$KANJI". Returns whether one
// did; nothing is installed otherwise. Each later run of the controller has the same bound. An
// input method that zel has left otherwise than it found it is given back when the program
// exits.
bool install_host_input_method();
// Part of dos_machine_reset: the machine holds no host input method.
void host_input_method_reset();
