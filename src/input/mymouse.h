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

// What the mouse wrapper keeps between calls, under the names the DOS library gave its
// globals. One instance per run; the run, and every test, puts it back as at load with
// mymouse_state_reset.
struct MouseState {
    // The one register pack every driver call goes through; each operation sets only the
    // registers its function reads, the rest keep what earlier calls or the driver left.
    REGPACK reg{};
    boolean mouse_present = FALSE;
    int mouse_CursorLevel = 0;
    std::uint16_t eventX = 0, eventY = 0, event_Buttons = 0;
    boolean event_happened = FALSE;
    std::uint16_t X_Motions = 0, Y_Motions = 0;
    std::uint16_t Last_Mask = 0;
    // Declared for an event handler and a graphics pointer, neither of which this program uses.
    mouse_Type mouse_buttons = two_Button;
    box Hide_Box{}, Show_Box{};
    int graphic_Mode = 0, graphic_Drv = 0, graphic_Code = 0;
    boolean mouse_Graph = FALSE;
    SREGS sreg{};            // the segments do_Mouse reads
    std::uint16_t data = 0;  // the data segment do_Mouse found
};

MouseState& mouse_state();
// Forgets the driver's answers, the pointer level and the registers, as at load: for a machine
// that was started afresh.
void mymouse_state_reset();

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
void set_MouseCursor(unsigned x, unsigned y);
unsigned Get_StorageRequire(unsigned* Storage_size);
unsigned Save_Mousestate(FarAddress buffer);
unsigned Restor_Mousestate(FarAddress buffer);
