/*
 * Talks to the mouse driver by loading registers, raising the mouse interrupt and reading the
 * answers back. Nearly every operation shares the register pack in mouse_state(), so arguments go
 * in before call_function and answers must be read before the next call overwrites them. Saving
 * and restoring the driver's state use local registers instead and leave the pack alone. do_Mouse
 * records the data segment and then runs init_Mouse, which resets the driver and the event fields.
 */
#include "input/mymouse.h"

#include "input/mymouse_uncalled.h"

MouseState& mouse_state() {
    static MouseState state;
    return state;
}

// Assigns over the one instance, so references already taken from mouse_state() stay valid.
void mymouse_state_reset() {
    mouse_state() = MouseState{};
}

namespace {

// The state size the save and restore calls announce to the driver.
constexpr std::uint16_t kStateSize = 345;

// A small-model program: data, stack and extra segment are the program's one segment.
void segread(SREGS* segs) {
    *segs = SREGS{kProgramSegment, 0, kProgramSegment, kProgramSegment};
}

std::uint16_t word(unsigned value) {
    return static_cast<std::uint16_t>(value);
}

// A char argument goes into a 16-bit register sign-extended, as the DOS compiler passes it.
std::uint16_t word(char value) {
    // The step through signed char gives the same result where plain char is unsigned: 0x80
    // becomes 0xFF80.
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(value)));
}

// Replaces AX only; BX, CX and DX go to the driver as the caller left them.
void call_function(std::uint16_t function) {
    mouse_state().reg.r_ax = function;
    call_Mouse();
}

// The result is 1 whatever the driver did, so it tells a caller nothing about success.
unsigned call_with_buffer(std::uint16_t function, FarAddress buffer) {
    REGS regs{};
    SREGS segs{};
    regs.x.ax = function;
    regs.x.bx = kStateSize;
    regs.x.dx = buffer.offset;
    segs.es = buffer.segment;
    int86x(kMouseInterrupt, &regs, &regs, &segs);
    return 1;
}

}  // namespace

void call_Mouse() {
    intr(kMouseInterrupt, &mouse_state().reg);
}

void init_Mouse() {
    MouseState& m = mouse_state();
    m.reg.r_bx = 0;
    call_function(0);
    // The reset answers in AX, where zero means no mouse.
    m.mouse_present = m.reg.r_ax != 0 ? TRUE : FALSE;
    m.event_Buttons = m.eventX = m.eventY = 0;
    m.event_happened = FALSE;
    m.X_Motions = 8;
    m.Y_Motions = 16;
    m.mouse_CursorLevel = 0;
}

void do_Mouse() {
    MouseState& m = mouse_state();
    segread(&m.sreg);
    m.data = m.sreg.ds;
    m.eventX = m.eventY = 0;
    m.event_happened = FALSE;
    init_Mouse();
}

void show_MouseCursor() {
    call_function(1);
    ++mouse_state().mouse_CursorLevel;
}

void hide_MouseCursor() {
    call_function(2);
    --mouse_state().mouse_CursorLevel;
}

unsigned get_MouseX() {
    // The X and Y readers each ask the driver anew, so a pair of values can come from two
    // different moments.
    call_function(3);
    return mouse_state().reg.r_cx;
}

unsigned get_MouseY() {
    call_function(3);
    return mouse_state().reg.r_dx;
}

button_State get_Button(char Button) {
    call_function(3);
    // A mask of several buttons reads down when one of them is: mask 3 with BX 2 gives 2, so
    // button_Down.
    return (mouse_state().reg.r_bx & word(Button)) != 0 ? button_Down : button_Up;
}

void wait_ButtonUp(char Button) {
    while (get_Button(Button) == button_Down) {
    }
}

boolean button_Pressed() {
    call_function(3);
    return (mouse_state().reg.r_bx & 7) != 0 ? TRUE : FALSE;
}

void set_MouseCursor(unsigned x, unsigned y) {
    mouse_state().reg.r_cx = word(x);
    mouse_state().reg.r_dx = word(y);
    call_function(4);
}

unsigned lastX_Press(char button) {
    mouse_state().reg.r_bx = word(button);
    call_function(5);
    return mouse_state().reg.r_cx;
}

unsigned lastY_Press(char button) {
    mouse_state().reg.r_bx = word(button);
    call_function(5);
    return mouse_state().reg.r_dx;
}

unsigned button_Presses(char button) {
    mouse_state().reg.r_bx = word(button);
    // BX carries the button in and the count out. lastX_Press and lastY_Press make the same call,
    // so asking them first uses up the count for that button.
    call_function(5);
    return mouse_state().reg.r_bx;
}

void mouse_Box(unsigned left, unsigned top, unsigned right, unsigned bottom) {
    // Puts the bounds in ascending order: left 600 and right 40 go out as CX 40, DX 600.
    if (left > right) swap(&left, &right);
    if (top > bottom) swap(&top, &bottom);
    mouse_state().reg.r_cx = word(left);
    mouse_state().reg.r_dx = word(right);
    call_function(7);
    // Both ranges travel in CX and DX, so the vertical one can be loaded only after the horizontal
    // call.
    mouse_state().reg.r_cx = word(top);
    mouse_state().reg.r_dx = word(bottom);
    call_function(8);
}

void software_TextCursol(unsigned screen_Mask, unsigned cursor_Mask) {
    mouse_state().reg.r_bx = 0;
    mouse_state().reg.r_cx = word(screen_Mask);
    mouse_state().reg.r_dx = word(cursor_Mask);
    call_function(0x0A);
}

void set_EventHandler(unsigned mask, FarAddress handler) {
    mouse_state().reg.r_cx = word(mask);
    mouse_state().reg.r_es = handler.segment;
    mouse_state().reg.r_dx = handler.offset;
    call_function(0x0C);
    mouse_state().Last_Mask = word(mask);
}

unsigned Software_Reset(unsigned* Button_numbers) {
    call_function(0x21);
    if (Button_numbers != nullptr) *Button_numbers = mouse_state().reg.r_bx;
    return mouse_state().reg.r_ax;
}

unsigned Get_StorageRequire(unsigned* Storage_size) {
    call_function(0x42);
    if (Storage_size != nullptr) *Storage_size = mouse_state().reg.r_bx;
    return mouse_state().reg.r_ax;
}

unsigned Save_Mousestate(FarAddress buffer) {
    return call_with_buffer(0x50, buffer);
}

unsigned Restor_Mousestate(FarAddress buffer) {
    return call_with_buffer(0x52, buffer);
}

void swap(unsigned* a, unsigned* b) {
    const unsigned kept = *a;
    *a = *b;
    *b = kept;
}
