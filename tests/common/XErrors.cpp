#include "XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <mutex>

namespace vorn2::test::xerrors
{
namespace
{
std::mutex lock;
int own = 0;
std::string ownText;

std::string describe (Display* display, const XErrorEvent& event)
{
    char text[160] = {}, request[80] = {}, number[16] = {};
    XGetErrorText (display, event.error_code, text, sizeof (text));
    std::snprintf (number, sizeof (number), "%d", (int) event.request_code);
    XGetErrorDatabaseText (display, "XRequest", number, number, request, sizeof (request));

    char line[400];
    std::snprintf (line, sizeof (line), "X error %s in request %s (minor %d, serial %lu) about resource 0x%lx", text, request,
                   (int) event.minor_code, event.serial, (unsigned long) event.resourceid);
    return line;
}

/** Whether the connection `display` made the resource `id`: the server hands each client a base
    and a mask, and every identifier a client makes is the base with bits of the mask. (The display's
    base and mask sit in the fields Xlib's public header calls private3 and private4.) */
bool madeBy (Display* display, XID id)
{
    const auto* shown = reinterpret_cast<_XPrivDisplay> (display);
    const XID base = shown->private3, mask = shown->private4;
    return id != 0 && (id & ~mask) == base;
}

bool isTheFocusRace (Display* display, const XErrorEvent& event)
{
    return event.request_code == X_QueryTree && event.error_code == BadWindow && ! madeBy (display, event.resourceid);
}
int record (Display* display, XErrorEvent* event)
{
    const auto text = describe (display, *event);

    if (isTheFocusRace (display, *event))
    {
        std::fprintf (stderr, "%s: another client's window was gone (the framework's focus check copes; passed over)\n", text.c_str());
        return 0;
    }

    std::fprintf (stderr, "%s: from a request of our own\n", text.c_str());
    const std::lock_guard<std::mutex> guard (lock);
    ++own;
    ownText += text + "\n";
    return 0;
}

} // namespace

void install()
{
    XSetErrorHandler (record);
}

int ownErrors()
{
    const std::lock_guard<std::mutex> guard (lock);
    return own;
}

std::string ownErrorText()
{
    const std::lock_guard<std::mutex> guard (lock);
    return ownText;
}
} // namespace vorn2::test::xerrors
