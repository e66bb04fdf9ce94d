#pragma once
// The window tests' own view of the X server: a connection of their own, to see windows as the server
// has them (which window is whose child, mapped or not, at which size, what is drawn in it), a plain
// X11 window of the test's own as a host's window, and the server's pointer (XTest) to click in them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef KeyPress
#undef Status
#undef None
#undef Bool

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vorn2::test
{
class XView
{
public:
    XView() : display (XOpenDisplay (nullptr)) {}
    ~XView()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    XView (const XView&) = delete;
    XView& operator= (const XView&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }
    ::Display* get() const noexcept { return display; }

    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool viewable = false;
    };

    /** Where `window` is in its parent, its size and whether it is shown; nullopt when it is gone. */
    std::optional<Geometry> geometry (::Window window) const
    {
        XSync (display, False);
        XWindowAttributes attributes {};
        if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
            return std::nullopt;
        return Geometry { attributes.x, attributes.y, attributes.width, attributes.height, attributes.map_state == IsViewable };
    }

    /** The windows directly inside `window`. */
    std::vector<::Window> children (::Window window) const
    {
        XSync (display, False);
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<::Window> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) == 0)
            return result;
        result.assign (list, list + count);
        if (list != nullptr)
            XFree (list);
        return result;
    }

    /** A window below `top` (not `top` itself) that is mapped and viewable at `width` x `height`. */
    bool hasShownDescendant (::Window top, int width, int height) const
    {
        std::vector<::Window> pending { top };
        while (! pending.empty())
        {
            const auto window = pending.back();
            pending.pop_back();
            for (const auto child : children (window))
            {
                const auto g = geometry (child);
                if (g && g->viewable && std::abs (g->width - width) <= 1 && std::abs (g->height - height) <= 1)
                    return true;
                pending.push_back (child);
            }
        }
        return false;
    }

    /** The smallest rectangle of `window` holding every pixel that is not black: where something is
        drawn in a window whose own background is black. Empty when nothing is. */
    Geometry drawnArea (::Window window) const
    {
        const auto g = geometry (window);
        Geometry area;
        if (! g || ! g->viewable || g->width <= 0 || g->height <= 0)
            return area;
        auto* image = XGetImage (display, window, 0, 0, (unsigned) g->width, (unsigned) g->height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return area;
        int left = g->width, top = g->height, right = -1, bottom = -1;
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
                if ((XGetPixel (image, x, y) & 0xffffff) != 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        XDestroyImage (image);
        if (right >= left && bottom >= top)
            area = { left, top, right - left + 1, bottom - top + 1, true };
        return area;
    }

    /** A press and release of the first button at (x, y) of `window`, made by the server's pointer. */
    bool click (::Window window, int x, int y) const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (display, &event, &error, &major, &minor))
            return false;
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
        return true;
    }

private:
    ::Display* display;
};

/** A host's own top-level window: a plain X11 window at the root's origin (no window manager under
    Xvfb), into which a plug-in puts its window. */
class HostX11Window
{
public:
    HostX11Window (const XView& view, int width, int height) : display (view.get())
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostX11Window()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    HostX11Window (const HostX11Window&) = delete;
    HostX11Window& operator= (const HostX11Window&) = delete;

    void resize (int width, int height)
    {
        XResizeWindow (display, window, (unsigned) width, (unsigned) height);
        XSync (display, False);
    }

    ::Window id() const noexcept { return window; }

private:
    ::Display* display;
    ::Window window = 0;
};
} // namespace vorn2::test
