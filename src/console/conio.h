// The DOS console service the system draws and reads with: a text screen of cells, the
// keyboard as DOS gives it (IBM 0 + scan code, PC-98 control codes, Shift-JIS one byte a call).
#pragma once

#include <cstdint>
#include <functional>

#include "machine/dos_machine.h"

void clrscr();
void clreol();
void gotoxy(int x, int y);
int wherex();
int wherey();
void textcolor(int colour);
// Text in `colour` is the bar: where the terminal shows no colours it is drawn in reverse video.
void set_bar_colour(int colour);
// The attribute the bar is drawn in: `colour` as a background, under a text colour that stands
// out on it, so that the bar is the most visible line whatever the terminal's own colours.
int bar_attribute(int colour);
// Formatted text at the cursor: "\n" one row down keeping the column, "\r" column 1,
// output past the last row scrolls. Returns the number of bytes written.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 0 hidden, 1 full block, 3 lower part of the cell.
void _setcursortype(int type);

// Non-zero while a key is waiting; when none is, it first waits for input (a key or the mouse),
// so that the polling loops sleep while nothing happens.
int kbhit();
// Non-zero while a key is waiting; when none is, it first waits up to `milliseconds` for input,
// for a loop that must go on whether or not a key comes.
int kbhit_within(unsigned milliseconds);
// The next key byte, without echo; blocks until there is one.
int getch();
// Puts `key` back in front of the waiting keys: the next getch gives it (the last one put back
// first). Returns `key`, or -1 when kUngetRoom keys are already back.
int ungetch(int key);
inline constexpr int kUngetRoom = 64;
// Echoed line: buf[0] the maximum, buf[1] receives the length, the text from buf[2] with a NUL.
// It takes characters only (a double-byte one whole); Backspace takes back the last one, Enter
// ends, Esc abandons the line: it ends empty.
char* cgets(char* buf);
// cgets on a line already begun: the first `typed` bytes of the text, in buf + 2, are shown and
// kept as if just typed.
char* cgets_typed(char* buf, int typed);

// Shift-JIS type of byte n of s: 0 single-byte, 1 lead byte, 2 trail byte, -1 invalid or past
// the end.
int nthctype(const char* s, int n);

void delay(unsigned milliseconds);
void sound(unsigned hertz);
void nosound();

// What a loop does when the terminal shows another number of rows while it waits: draws its
// screen again for them. In force while the object lives; the one before comes back after it.
class ResizeAction {
  public:
    explicit ResizeAction(std::function<void()> action);
    ~ResizeAction();
    ResizeAction(const ResizeAction&) = delete;
    ResizeAction& operator=(const ResizeAction&) = delete;

  private:
    std::function<void()> before_;
};

// Rows of the screen the menu is drawn on: the terminal's, 25 when it cannot tell.
int screen_rows();
// Rows of it the terminal shows now, from the top.
int shown_rows();
