// A bare X server (Xvfb, no window manager) lacks the window-manager atoms that a desktop session
// creates, and the framework reads some of them without checking that they exist. Creating them
// before the first window, and keeping this connection open so the server does not reset and forget
// them, lets windows open as they would on a desktop.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
struct WindowManagerAtoms : testing::Environment
{
    Display* display = nullptr;

    void SetUp() override
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_STATE_ABOVE", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
        display = nullptr;
    }
};

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment (new WindowManagerAtoms);
} // namespace
