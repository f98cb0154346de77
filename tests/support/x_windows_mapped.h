// Watches an X server for top-level windows being mapped (shown), the moment
// a program's window appears on the screen. Xlib stays inside the .cpp.
#pragma once

#include <string>

namespace zu::test {

class MapWatcher {
public:
    // Watches the display `display` (DISPLAY when empty) from now on.
    explicit MapWatcher(const std::string& display = {});
    ~MapWatcher();
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool ok() const { return display_ != nullptr; }
    // Waits up to `ms` for a top-level window of at least 100 by 100 pixels
    // to be mapped; true when one was.
    bool WaitForMap(int ms);
    // Forgets the maps seen so far.
    void Drain();

private:
    void* display_ = nullptr;
};

}  // namespace zu::test
