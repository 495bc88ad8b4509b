// What zel switches on in the terminal (tty modes, alternate screen, keypad, mouse tracking),
// kept as a stack and undone on every way out: exit, fatal signals, suspend, commands run.
#pragma once

#include <string>

namespace terminal_modes {

// Takes the terminal on `fd`: its tty settings now are the ones every way out gives back.
// False when `fd` is not a terminal.
bool take(int fd);
// A mode to switch on now and off again on the way out (in reverse order of switching on).
void push(const std::string& on, const std::string& off);
// Switches everything on (again): the tty settings for reading keys one by one, then the modes.
void enter();
// The same, the modes' codes appended to `codes` for the caller to send with what follows.
void enter(std::string& codes);
// Gives the terminal back as it was taken. Safe to call more than once.
void leave();

// Runs with the terminal handed over (a command run from the menu): signals leave it alone.
void set_handed_over(bool handed_over);

// Set by signals, taken (and cleared) by the screen: the terminal was resized, or its contents
// are lost (resumed after a suspend) and the whole screen must be drawn again.
bool take_resized();
bool take_repaint();
// Readable once such a signal came, so that a wait for input can end on it; drain_wake_up()
// empties it again.
int wake_up_fd();
void drain_wake_up();
// Ends a wait for input from another thread, as such a signal does: what the screen waits for
// (a dictionary loaded) has come.
void wake_up_waiting_input();

// A signal whose default ends the process (SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE ...) only
// notes that the run is to end (and wakes the wait for input, above): the number of the first
// that came, 0 while none did. The wait for input ends the run through the way out of Ctrl-C,
// which gives back what the run has switched outside the terminal (the desktop's input method),
// then the terminal.
int ending_signal();
// Installs those handlers now, before the terminal is taken (which installs them too): from
// the moment start-up has switched something outside the terminal.
void note_ending_signals();
// At the very end of the way out, once everything is given back: ends the process as the noted
// signal's default does, with the status the shell expects of it. Nothing when none came.
void end_by_ending_signal();

// SIGTSTP (Ctrl-Z) too is only noted while the menu has the terminal. Once it came, gives back
// what the run switched outside the terminal, then the terminal; stops until continued; takes
// the terminal, then the rest, again, and returns true: the screen is to be drawn anew.
bool stop_if_asked();
// What the run switched outside the terminal and gives back while it is stopped, and takes
// again once continued.
void give_back_while_stopped(void (*give_back)(), void (*take_again)());

// Before the screen is shown: after the first entry and after every continue, the menu's tty
// settings are read back and taken again where they did not hold (a shell changed them).
void keep_settings();
// Of the bytes just read, those that had arrived before the menu's settings took effect were
// cooked by the terminal: a LF among them was the Enter key's CR, and is given back as CR.
void uncook_typed_ahead(char* bytes, std::size_t length);

// What the run switched outside the terminal (the desktop's input method) goes back at the end
// of the run before the terminal does, while the menu is still on the screen.
void give_back_first(void (*give_back)());
// Runs it, once; the way out calls this before leave().
void give_back_outside();

// Standard output or error on the terminal would be written onto the menu's screen and wiped
// with it: `fd` (its stream flushed) is held in memory while the menu runs, and every way out
// (exit, a fatal signal, a hang-up) writes what it holds where it was going once the terminal
// has been given back. Nothing happens for an `fd` that is no terminal.
void hold_output(int fd);
// Writes what was held and puts the descriptors back; once, and safe inside a signal handler.
void give_back_output();

// Writes all of `bytes` to the terminal; errors are ignored (a hung-up terminal takes nothing).
void write_all(int fd, const char* bytes, std::size_t length);

}  // namespace terminal_modes
