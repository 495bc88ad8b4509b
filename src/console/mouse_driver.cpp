#include "console/mouse_driver.h"

// Stand-ins until the mouse driver lands: no mouse.
void install_mouse_driver() {}
void remove_mouse_driver() {}
void mouse_driver_report(const MouseReport&) {}
