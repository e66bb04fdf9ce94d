// The module's message thread on Linux.
//
// On Windows the host's own message loop runs the framework's messages. Nothing inside an AAX host on
// Linux does, so the module runs the framework's Linux plug-in message thread itself (the same thread
// class the framework's other Linux plug-in wrappers use): it becomes the framework's message thread
// and services timers, asynchronous updates and the window's X11 events.
//
// The thread starts with the first processor the framework's AAX wrapper creates (the wrapper calls
// the plug-in's factory function at registration and for every instance; the link wraps that function,
// see HostCallLocks.cpp) and stops when the framework shuts down, which happens when the last
// wrapper object is released; a later instance starts it again.
#pragma once

namespace vorn2::module
{
/** Starts the message thread if it is not running (and keeps its shut-down ordered behind the
    framework singletons that exist by now). Before a new thread starts, the desktop object (and with it
    the X11 connection) is made on the calling thread, so the thread never makes it itself.
    Call with the framework initialised. */
void ensureMessageThreadRunning();

/** Hands a running message thread to a new owner, so that the framework's shut-down, which deletes its
    shut-down objects newest first, stops the thread before it deletes the singletons made since (the
    desktop and window objects a new window brings). Does nothing when no thread runs. */
void keepShutdownOrder();

/** True while the module's message thread runs. */
bool isMessageThreadRunning();
}
