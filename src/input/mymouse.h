// The mouse driver interface: button state, pointer position and pointer placement through
// interrupt 33h, with the Microsoft mouse driver's function numbers and registers.
#pragma once

#include <cstdint>

#include "machine/dos_machine.h"

enum boolean { FALSE = 0, TRUE = 1 };
enum button_State { button_Down = 0, button_Up = 1 };
enum mouse_Type { two_Button = 0, three_Bbutton = 1, another = 2 };

struct box {
    std::uint16_t left, top, right, bottom;
};

// The one register pack every driver call goes through; each operation sets only the
// registers its function reads, the rest keep what earlier calls or the driver left.
extern REGPACK reg;
extern boolean mouse_present;
extern int mouse_CursorLevel;
extern std::uint16_t eventX, eventY, event_Buttons;
extern boolean event_happened;
extern std::uint16_t X_Motions, Y_Motions;
extern std::uint16_t Last_Mask;
// Declared for an event handler and a graphics pointer, neither of which this program uses.
extern mouse_Type mouse_buttons;
extern box Hide_Box, Show_Box;
extern int graphic_Mode, graphic_Drv, graphic_Code;
extern boolean mouse_Graph;

// The 1024-byte buffer into which the driver's state is saved at start-up and from which it is
// restored at the end of the run: program data in the machine's memory, which the driver
// reaches through ES:DX.
inline constexpr std::uint16_t kMouseStateBufferSize = 1024;
inline constexpr FarAddress buffer_size{0x1000, kProgramSegment};

void call_Mouse();
void init_Mouse();
void do_Mouse();
void show_MouseCursor();
void hide_MouseCursor();
unsigned get_MouseX();
unsigned get_MouseY();
// The button masks get_Button, wait_ButtonUp and the press reports take.
inline constexpr char kLeftButton = 1;
inline constexpr char kRightButton = 2;
inline constexpr char kLeftOrRight = 3;
inline constexpr char kMiddleButton = 4;

button_State get_Button(char Button);
// Polls the buttons of mask `Button` until none of them reads down: a click acts on release.
void wait_ButtonUp(char Button);
boolean button_Pressed();
void set_MouseCursor(unsigned x, unsigned y);
unsigned lastX_Press(char button);
unsigned lastY_Press(char button);
unsigned button_Presses(char button);
void mouse_Box(unsigned left, unsigned top, unsigned right, unsigned bottom);
void software_TextCursol(unsigned screen_Mask, unsigned cursor_Mask);
void set_EventHandler(unsigned mask, FarAddress handler);
unsigned Software_Reset(unsigned* Button_numbers);
unsigned Get_StorageRequire(unsigned* Storage_size);
unsigned Save_Mousestate(FarAddress buffer);
unsigned Restor_Mousestate(FarAddress buffer);
void swap(unsigned* a, unsigned* b);
