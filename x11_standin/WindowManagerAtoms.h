#pragma once

namespace vorn2::x11
{
/** A bare X server (Xvfb without a window manager) lacks the window-manager atoms that a desktop
    session creates and that the framework's X11 windows take for granted (without them it fails with
    BadAtom). This makes them before the framework first talks to the server, and keeps its own
    connection open while it lives, because a bare server forgets its atoms when its last client
    disconnects. On a desktop the atoms exist already and nothing changes; without a display, or
    without libX11, it does nothing. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    /** True when a display was reached and the atoms exist. */
    bool isActive() const noexcept { return connection != nullptr; }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    using CloseDisplay = int (*) (void*);

    void* library = nullptr;
    void* connection = nullptr;
    CloseDisplay closeDisplay = nullptr;
};
} // namespace vorn2::x11
