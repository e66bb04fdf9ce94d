// Shared by the fuzz entries of the readers of outside XML: one processor for the whole run, built
// once below a private HOME, and the checks every input must pass. A failed check aborts, which both
// libFuzzer and the corpus replay report as a finding.
#pragma once

#include "OutsideXml.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorn2::fuzz
{
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

/** The framework, a HOME of its own (so the preset folder is private) and one processor. */
class Session
{
public:
    static Session& get()
    {
        static Session session;
        return session;
    }

    GuipluginAudioProcessor& processor() { return *processorInstance; }
    juce::File presetFolder() const { return PresetManager::presetDirectory(); }

private:
    Session()
    {
        // In memory where there is such a folder: the preset store syncs every file it writes.
        const juce::File memory ("/dev/shm");
        const auto base = memory.isDirectory() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
        std::string pattern = base.getChildFile ("vorn2-fuzz-home-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            fail ("cannot make a private HOME");

        home = juce::File (pattern);
        ::setenv ("HOME", pattern.c_str(), 1);
        processorInstance.reset (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
    }

    ~Session()
    {
        processorInstance.reset();
        home.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI framework;
    juce::File home;
    std::unique_ptr<GuipluginAudioProcessor> processorInstance;
};

/** Every parameter holds a finite value. */
inline void checkParametersFinite (GuipluginAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (! std::isfinite (parameter->getValue()))
            fail ("a parameter is not finite");
}

/** Every parameter's value, in host order. */
inline std::vector<float> parameterValues (GuipluginAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

/** `tree` (read back from what the processor wrote) holds exactly one PARAM per parameter. */
inline void checkOneChildPerParameter (GuipluginAudioProcessor& processor, const juce::ValueTree& tree)
{
    if (! tree.isValid())
        fail ("what was written does not read back");

    std::multiset<juce::String> ids;

    for (const auto& child : tree)
        if (child.hasType ("PARAM"))
            ids.insert (child["id"].toString());

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ids.count (ranged->paramID) != 1)
            fail ("not exactly one PARAM for a parameter");
}
} // namespace vorn2::fuzz
