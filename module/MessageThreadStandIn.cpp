#include "MessageThreadStandIn.h"

// The framework's message thread talks to the X11 window system, whose declarations need the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <memory>
#include <mutex>

namespace vorn2::module
{
namespace
{
/*  Owns the running message thread. It is a DeletedAtShutdown object so that the framework's
    shut-down stops the thread before it deletes the message manager; since those objects go newest
    first, the thread is handed to a new owner after every processor creation and every GUI entry point
    (keepShutdownOrder), which keeps the owner behind the singletons (X11 connection, timer thread,
    desktop, image cache) that the thread itself uses. */
class MessageThreadOwner final : public juce::DeletedAtShutdown
{
public:
    explicit MessageThreadOwner (std::unique_ptr<juce::MessageThread> t) : thread (std::move (t)) {}
    ~MessageThreadOwner() override;

    std::unique_ptr<juce::MessageThread> releaseThread() { return std::move (thread); }
    bool isRunning() const { return thread != nullptr && thread->isRunning(); }

private:
    std::unique_ptr<juce::MessageThread> thread;
};

std::recursive_mutex ownerLock;
MessageThreadOwner* currentOwner = nullptr;

MessageThreadOwner::~MessageThreadOwner()
{
    {
        const std::lock_guard<std::recursive_mutex> lock (ownerLock);
        if (currentOwner == this)
            currentOwner = nullptr;
    }
    if (thread != nullptr)
    {
        thread.reset();   // stops the dispatch loop and joins the thread
        // The framework is shutting down on this thread; what it deletes from here on belongs to the
        // message thread, which this thread now is.
        if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
            manager->setCurrentThreadAsMessageThread();
    }
}
}

namespace
{
std::unique_ptr<juce::MessageThread> takeThreadFromOwner()
{
    std::unique_ptr<juce::MessageThread> thread;
    if (currentOwner != nullptr)
    {
        thread = currentOwner->releaseThread();
        auto* old = currentOwner;
        currentOwner = nullptr;
        delete old;   // holds no thread any more; deleting it only leaves the shut-down list
    }
    return thread;
}
}

void ensureMessageThreadRunning()
{
    const std::lock_guard<std::recursive_mutex> lock (ownerLock);

    auto thread = takeThreadFromOwner();
    if (thread == nullptr)
    {
        // The thread answers X11 events on its own schedule, and some of them need the desktop object:
        // a window of any client on the display being moved or resized reaches it as a configure event
        // on the root window, whose handling counts the desktop's windows. Were the desktop made there,
        // lazily, it would be younger than the thread's owner, so the framework's shut-down (newest
        // first, on the host's thread) would delete it while the thread still runs: even halfway through
        // its constructor, which is slow (it asks the window system for the theme). The desktop is made
        // here, on the thread that holds the framework initialised, before the thread starts: the
        // thread only ever finds it, and the shut-down deletes it after the thread has stopped. The
        // window system (the X11 connection) comes with it.
        juce::Desktop::getInstance();
        thread = std::make_unique<juce::MessageThread>();
    }

    currentOwner = new MessageThreadOwner (std::move (thread));
}

void keepShutdownOrder()
{
    const std::lock_guard<std::recursive_mutex> lock (ownerLock);

    if (auto thread = takeThreadFromOwner())
        currentOwner = new MessageThreadOwner (std::move (thread));
}

bool isMessageThreadRunning()
{
    const std::lock_guard<std::recursive_mutex> lock (ownerLock);
    return currentOwner != nullptr && currentOwner->isRunning();
}
}
