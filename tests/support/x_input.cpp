/*
 * Sends pointer moves and left-button clicks through XTest on the display opened at construction.
 * Each call does nothing when that display failed to open, and XFlush sends the events to the
 * server at once.
 */
#include "support/x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zu::test {

XInput::XInput(const std::string& display) : display_(XOpenDisplay(display.empty() ? nullptr : display.c_str())) {}

XInput::~XInput() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void XInput::MoveTo(int x, int y) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return;
    // A screen of -1 moves the pointer on the screen it is already on, and the final 0 asks for no
    // delay.
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XFlush(d);
}

void XInput::Click() {
    auto* d = static_cast<Display*>(display_);
    if (!d) return;
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
}

void XInput::Click(int x, int y) {
    MoveTo(x, y);
    Click();
}

}  // namespace zu::test
