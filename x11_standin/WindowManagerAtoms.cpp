#include "WindowManagerAtoms.h"

#include <cstdlib>
#include <dlfcn.h>

namespace vorn2::x11
{
namespace
{
// The atoms the framework's windows, menus and dialogs intern without asking the server to create them.
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
    "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
};
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
        return;

    // Loaded at run time, as the framework loads it, so that nothing links libX11 for this alone.
    library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Sync = int (*) (void*, int);

    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
    const auto sync = reinterpret_cast<Sync> (dlsym (library, "XSync"));
    closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

    if (openDisplay == nullptr || internAtom == nullptr || sync == nullptr || closeDisplay == nullptr)
        return;

    connection = openDisplay (nullptr);

    if (connection == nullptr)
        return;

    for (const auto* name : windowManagerAtoms)
        internAtom (connection, name, 0);

    sync (connection, 0);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (connection != nullptr)
        closeDisplay (connection);

    // libX11 stays loaded: it keeps process-wide state (its locks, its error handlers, what the
    // framework's own copy of it shares) that unloading it would leave dangling.
}
} // namespace vorn2::x11
