// The framework's LV2 client and the binary's LV2 entry point around it.
//
// The client is the build's copy of the framework's (PatchLV2Client.cmake): the same code with
// Vorn2's play head (LV2PlayHead.h), which carries the host's position forward between its updates,
// and with a host's state checked (LV2StateText.h) before it is decoded.
//
// The client's descriptor function is compiled under another name; lv2_descriptor below hands out a
// copy of its descriptor that differs in one answer only: the framework's private extension that
// writes the bundle's Turtle files (asked for by the framework's helper program at build time, never
// by a host) runs with the window's settings kept in the home folder, which the build points into the
// build tree (see TurtleSettings.h). And its run function is the client's with thread cancellation held
// off while the plug-in processes: JACK's client library ends a host's process thread with an
// asynchronous pthread_cancel when the host deactivates or closes its client (jalv does on SIGINT), and
// the thread may then be inside the plug-in's processing. An asynchronous cancellation unwinds from
// whatever instruction the thread is at, and the C++ runtime calls std::terminate when that is inside a
// noexcept function or between two call sites; held off, it takes effect when run returns, in the
// wrapper below, with no frame of the plug-in's left to unwind. Everything else is the client's.
#define lv2_descriptor vorn2_framework_lv2_descriptor
#include <FrameworkLV2Client.cpp>
#undef lv2_descriptor

#include "TurtleSettings.h"

#include <cstring>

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
    const auto* framework = vorn2_framework_lv2_descriptor (index);

    if (framework == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor = [framework]
    {
        auto copy = *framework;
        copy.extension_data = extensionData;
        frameworkRun = framework->run;
        copy.run = runWithoutCancellation;
        return copy;
    }();

    return &descriptor;
}
