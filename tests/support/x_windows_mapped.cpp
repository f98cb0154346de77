#include "support/x_windows_mapped.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace zu::test {
namespace {

// A window may be gone by the time it is looked at; that is no reason to end.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

MapWatcher::MapWatcher(const std::string& display)
    : display_(XOpenDisplay(display.empty() ? nullptr : display.c_str())) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return;
    XSetErrorHandler(IgnoreErrors);
    // Without a window manager top-level windows are the root's children,
    // and their maps reach whoever watches the root's structure.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
}

MapWatcher::~MapWatcher() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void MapWatcher::Drain() {
    auto* d = static_cast<Display*>(display_);
    if (!d) return;
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
}

bool MapWatcher::WaitForMap(int ms) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != MapNotify || e.xmap.override_redirect) continue;
            XWindowAttributes a;
            if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width >= 100 && a.height >= 100) return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

}  // namespace zu::test
