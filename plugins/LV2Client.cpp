// The framework's LV2 client and the binary's LV2 entry point around it.
//
// The client is the build's copy of the framework's (PatchLV2Client.cmake): the same code with
// Vorn2's play head (LV2PlayHead.h), which carries the host's position forward between its updates,
// and with a host's state checked (LV2StateText.h) before it is decoded.
//
// The client's descriptor function is compiled under another name; lv2_descriptor below hands out two
// copies of its descriptor, the stereo plug-in's as it is and the mono plug-in's under its own URI
// (VORN2_LV2_MONO_URI, by which the client's instantiate makes a mono processor; see
// PatchLV2Client.cmake). Both differ from the client's in one answer: the framework's private
// extension that writes the bundle's Turtle files (asked for by the framework's helper program at
// build time, never by a host) runs with the window's settings kept in the home folder, which the
// build points into the build tree (see TurtleSettings.h). Everything else is the client's.
#define lv2_descriptor vorn2_framework_lv2_descriptor
#include <FrameworkLV2Client.cpp>
#undef lv2_descriptor

#include "TurtleSettings.h"

#include <cstring>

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

    static const LV2_Descriptor stereo = [framework]
    {
        auto copy = *framework;
        copy.extension_data = extensionData;
        return copy;
    }();

    static const LV2_Descriptor mono = [framework]
    {
        auto copy = *framework;
        copy.URI = VORN2_LV2_MONO_URI;
        copy.extension_data = extensionData;
        return copy;
    }();

    return index == 0 ? &stereo : &mono;
}
