// Mouse clicks made through the X server (XTest), as a real mouse makes them:
// the window gets them by way of the server, whatever it is doing meanwhile.
// Xlib stays inside x_input.cpp, away from Qt's headers.
#pragma once

#include <string>

namespace zu::test {

class XInput {
public:
    // The display of DISPLAY when `display` is empty.
    explicit XInput(const std::string& display = {});
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool ok() const { return display_ != nullptr; }
    // Moves the pointer to (x, y) of the screen.
    void MoveTo(int x, int y);
    // Presses and releases the left button where the pointer is.
    void Click();
    // Both.
    void Click(int x, int y);

private:
    void* display_ = nullptr;
};

}  // namespace zu::test
