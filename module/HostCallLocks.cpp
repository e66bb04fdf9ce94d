// The GUI object's host entry points, taken under the framework's message-manager lock.
//
// The host calls the GUI object on its own user-interface thread. On Linux that is not the framework's
// message thread (the module runs its own, see MessageThreadStandIn.h), so building the editor, putting
// it into the host's window and deleting it must hold the message-manager lock, as the framework's other
// Linux plug-in wrappers do in their GUI entry points; while it is held the message thread waits, and no
// timer, repaint or asynchronous update runs against a half-built or half-deleted editor.
//
// The three entry points that do this work are the GUI base's Initialize (which builds the editor),
// SetViewContainer (attach and detach) and Uninitialize; the framework's GUI class inherits them, so its
// table of virtual functions refers to them by name, and the link wraps those names (module/CMakeLists.txt)
// with the functions below. A name that no longer matches fails the link on the unresolved __real_ symbol.
//
// The framework's GUI class also answers the host's size query from its editor's bounds; that answer is
// read under the lock too, through the GUI base it derives from in this module (LockedEffectGUI.h).
//
// A processor is made and deleted under the lock as well: its parameter tree starts a timer in its
// constructor, before the rest of the tree is built, and a timer must not be stopped on another thread
// while the message thread is inside its callback. The wrapper makes processors in two places: one for
// every effect-parameters object, and a short-lived one that the plug-in's description reads and deletes
// again before it returns. The factory function (createPluginFilter) is wrapped for the first, the
// description function (GetEffectDescriptions) for the second; the description starts the message thread
// first, so that the lock is held from before that processor exists until after it is gone.
//
// The last release of a component object deletes it: for the effect-parameters object that deletes the
// processor, whose parameter tree runs a timer on the message thread. The deletion, too, runs under the
// lock. It is taken where the object is deleted (CACFUnknown::DeleteSelf, which the release that brought
// the count to 0 calls), not where a release looks at the count beforehand: two last references dropped
// on two threads at once cannot both pass it by. The framework is kept initialised until the lock is
// given back, because its shut-down (when this was the last object) stops the message thread and must
// not wait for it while holding the lock.
#include "LockedEffectGUI.h"
#include "MessageThreadStandIn.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <AAX.h>
#include <ACFUnknown.h>
#include <AAX_Init.h>
#include <CACFUnknown.h>

namespace
{
/** Holds the message-manager lock while the module's message thread runs. */
struct ScopedMessageManagerLock
{
    ScopedMessageManagerLock()
    {
        if (vorn2::module::isMessageThreadRunning())
            lock = std::make_unique<juce::MessageManagerLock>();
    }
    std::unique_ptr<juce::MessageManagerLock> lock;
};

/** The lock for a call that may create framework objects: on the way out it keeps the message
    thread's shut-down behind whatever the call created (see keepShutdownOrder). */
struct ScopedGuiLock : ScopedMessageManagerLock
{
    ~ScopedGuiLock()
    {
        vorn2::module::keepShutdownOrder();
    }
};
}

AAX_Result vorn2::module::LockedEffectGUI::GetViewSize (AAX_Point* oEffectViewSize) const
{
    const ScopedMessageManagerLock lock;
    return GetViewSizeUnderLock (oEffectViewSize);
}

extern "C"
{
AAX_Result __real__ZN14AAX_CEffectGUI10InitializeEP11IACFUnknown (AAX_CEffectGUI*, IACFUnknown*);
AAX_Result __real__ZN14AAX_CEffectGUI16SetViewContainerEP11IACFUnknown (AAX_CEffectGUI*, IACFUnknown*);
AAX_Result __real__ZN14AAX_CEffectGUI12UninitializeEv (AAX_CEffectGUI*);

AAX_Result __wrap__ZN14AAX_CEffectGUI10InitializeEP11IACFUnknown (AAX_CEffectGUI*, IACFUnknown*);
AAX_Result __wrap__ZN14AAX_CEffectGUI16SetViewContainerEP11IACFUnknown (AAX_CEffectGUI*, IACFUnknown*);
AAX_Result __wrap__ZN14AAX_CEffectGUI12UninitializeEv (AAX_CEffectGUI*);

void __real__ZN11CACFUnknown10DeleteSelfEv (CACFUnknown*);
void __wrap__ZN11CACFUnknown10DeleteSelfEv (CACFUnknown*);

juce::AudioProcessor* __real__Z18createPluginFilterv();
juce::AudioProcessor* __wrap__Z18createPluginFilterv();

AAX_Result __real__Z21GetEffectDescriptionsP15AAX_ICollection (AAX_ICollection*);
AAX_Result __wrap__Z21GetEffectDescriptionsP15AAX_ICollection (AAX_ICollection*);

// createPluginFilter(): the engine's factory function. The message thread starts right after the first
// processor, so that its own timers run from the start.
juce::AudioProcessor* __wrap__Z18createPluginFilterv()
{
    juce::AudioProcessor* processor = nullptr;
    {
        const ScopedMessageManagerLock lock;
        processor = __real__Z18createPluginFilterv();
    }
    vorn2::module::ensureMessageThreadRunning();
    return processor;
}

// GetEffectDescriptions (AAX_ICollection*): the description makes a processor, reads it and deletes it.
AAX_Result __wrap__Z21GetEffectDescriptionsP15AAX_ICollection (AAX_ICollection* collection)
{
    const juce::ScopedJuceInitialiser_GUI keepFrameworkUntilUnlocked;
    vorn2::module::ensureMessageThreadRunning();
    const ScopedGuiLock lock;
    return __real__Z21GetEffectDescriptionsP15AAX_ICollection (collection);
}

// AAX_CEffectGUI::Initialize (IACFUnknown*)
AAX_Result __wrap__ZN14AAX_CEffectGUI10InitializeEP11IACFUnknown (AAX_CEffectGUI* self, IACFUnknown* unknown)
{
    const ScopedGuiLock lock;
    return __real__ZN14AAX_CEffectGUI10InitializeEP11IACFUnknown (self, unknown);
}

// AAX_CEffectGUI::SetViewContainer (IACFUnknown*)
AAX_Result __wrap__ZN14AAX_CEffectGUI16SetViewContainerEP11IACFUnknown (AAX_CEffectGUI* self, IACFUnknown* container)
{
    const ScopedGuiLock lock;
    return __real__ZN14AAX_CEffectGUI16SetViewContainerEP11IACFUnknown (self, container);
}

// AAX_CEffectGUI::Uninitialize()
AAX_Result __wrap__ZN14AAX_CEffectGUI12UninitializeEv (AAX_CEffectGUI* self)
{
    const ScopedGuiLock lock;
    return __real__ZN14AAX_CEffectGUI12UninitializeEv (self);
}

// CACFUnknown::DeleteSelf()
void __wrap__ZN11CACFUnknown10DeleteSelfEv (CACFUnknown* self)
{
    const juce::ScopedJuceInitialiser_GUI keepFrameworkUntilUnlocked;
    const ScopedGuiLock lock;
    __real__ZN11CACFUnknown10DeleteSelfEv (self);
}
}
