// The framework's LV2 client and the binary's LV2 entry point around it.
//
// The client is the build's copy of the framework's (PatchLV2Client.cmake): the same code with
// Vorn2's play head (LV2PlayHead.h), which carries the host's position forward between its updates,
// and with a host's state checked (LV2StateText.h) before it is decoded.
//
// The client's descriptor function is compiled under another name; lv2_descriptor below hands out two
// copies of its descriptor, the stereo plug-in's under the client's URI and the mono plug-in's under
// its own (VORN2_LV2_MONO_URI, by which the client's instantiate makes a mono processor; see
// PatchLV2Client.cmake). Both differ from the client's in three ways:
//  - The framework's private extension that writes the bundle's Turtle files (asked for by the
//    framework's helper program at build time, never by a host) runs with the window's settings kept
//    in the home folder, which the build points into the build tree (see TurtleSettings.h).
//  - Run is the client's with thread cancellation held off while the plug-in processes: JACK's client
//    library ends a host's process thread with an asynchronous pthread_cancel when the host deactivates
//    or closes its client (jalv does on SIGINT), and the thread may then be inside the plug-in's
//    processing. An asynchronous cancellation unwinds from whatever instruction the thread is at, and
//    the C++ runtime calls std::terminate when that is inside a noexcept function or between two call
//    sites; held off, it takes effect when run returns, in the wrapper below, with no frame of the
//    plug-in's left to unwind.
//  - Instantiate and cleanup make and delete the instance (and its processor) under the
//    message-manager lock while the client's message thread runs. The processor's parameter tree
//    starts a timer in its constructor, and the message thread calls it; a host makes and frees
//    instances on a thread of its own, and a timer must not be stopped there while the message thread
//    is inside its callback, nor run against a half-built processor. The message thread is kept until
//    the lock is given back: deleting the last instance stops it, which must not wait for it while the
//    lock holds it. While a host drives the message loop itself (a window is open) the thread does not
//    run, the timers run inside the host's calls, and no lock is taken.
// Everything else is the client's.
#define lv2_descriptor vorn2_framework_lv2_descriptor
#include <FrameworkLV2Client.cpp>
#undef lv2_descriptor

#include "TurtleSettings.h"

#include <cstring>
#include <memory>

#include <pthread.h>

#if ! JucePlugin_Build_LV2
 #error "This unit builds the LV2 binary only."
#endif

namespace
{
/** The Turtle-writing extension as the framework's helper program reads it: one function pointer. */
struct TurtleRecall
{
    int (*doRecall) (const char*);
};

const TurtleRecall* frameworkTurtleRecall()
{
    const auto* framework = vorn2_framework_lv2_descriptor (0);
    return framework != nullptr && framework->extension_data != nullptr
               ? static_cast<const TurtleRecall*> (framework->extension_data (JUCE_TURTLE_RECALL_URI))
               : nullptr;
}

int writeTurtleFiles (const char* libraryPath)
{
    const auto* framework = frameworkTurtleRecall();

    if (framework == nullptr || framework->doRecall == nullptr)
        return 1;

    vorn2::plugins::keepWindowSettingsInHomeFolder (true);
    const auto result = framework->doRecall (libraryPath);
    vorn2::plugins::keepWindowSettingsInHomeFolder (false);
    return result;
}

/** The client's run, never cancelled half-way: a cancellation requested meanwhile (pending, and
    asynchronous on a JACK thread) acts when the old state is restored, after the processing. Holding
    it off takes no lock and no system call. */
void (*frameworkRun) (LV2_Handle, uint32_t) = nullptr;

void runWithoutCancellation (LV2_Handle instance, uint32_t sampleCount)
{
    int previousState = PTHREAD_CANCEL_ENABLE;
    ::pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previousState);
    frameworkRun (instance, sampleCount);
    ::pthread_setcancelstate (previousState, nullptr);
}

/** The message-manager lock, held while the client's message thread runs, with that thread and the
    framework kept until after the lock is given back. */
struct InstanceLifetimeLock
{
    const juce::ScopedJuceInitialiser_GUI keepFramework;
    const juce::SharedResourcePointer<juce::MessageThread> keepMessageThread;
    std::unique_ptr<juce::MessageManagerLock> lock;

    InstanceLifetimeLock()
    {
        if (keepMessageThread->isRunning() && ! juce::MessageManager::existsAndIsCurrentThread())
            lock = std::make_unique<juce::MessageManagerLock>();
    }

    ~InstanceLifetimeLock() { lock.reset(); }   // before the thread and the framework may go
};

LV2_Handle (*frameworkInstantiate) (const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) = nullptr;
void (*frameworkCleanup) (LV2_Handle) = nullptr;

LV2_Handle instantiateUnderLock (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                                 const LV2_Feature* const* features)
{
    const InstanceLifetimeLock lock;
    return frameworkInstantiate (descriptor, sampleRate, bundlePath, features);
}

void cleanupUnderLock (LV2_Handle instance)
{
    const InstanceLifetimeLock lock;
    frameworkCleanup (instance);
}

const void* extensionData (const char* uri)
{
    static const TurtleRecall turtleRecall { writeTurtleFiles };

    if (uri != nullptr && std::strcmp (uri, JUCE_TURTLE_RECALL_URI) == 0)
        return &turtleRecall;

    const auto* framework = vorn2_framework_lv2_descriptor (0);
    return framework != nullptr && framework->extension_data != nullptr ? framework->extension_data (uri) : nullptr;
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index);

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // 0: the stereo plug-in, 1: the mono one. Both are the client's one descriptor; the mono one under
    // its own URI, by which the client's instantiate makes a mono processor.
    if (index > 1)
        return nullptr;

    const auto* framework = vorn2_framework_lv2_descriptor (0);

    if (framework == nullptr)
        return nullptr;

    const auto copyFor = [framework] (const char* uri)
    {
        auto copy = *framework;
        copy.URI = uri;
        copy.extension_data = extensionData;
        frameworkRun = framework->run;
        copy.run = runWithoutCancellation;
        frameworkInstantiate = framework->instantiate;
        copy.instantiate = instantiateUnderLock;
        frameworkCleanup = framework->cleanup;
        copy.cleanup = cleanupUnderLock;
        return copy;
    };

    static const LV2_Descriptor stereo = copyFor (framework->URI);
    static const LV2_Descriptor mono = copyFor (VORN2_LV2_MONO_URI);

    return index == 0 ? &stereo : &mono;
}
