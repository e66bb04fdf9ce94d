// Reading outside data: a saved host state and a saved preset, each well under a millisecond, and the
// preset walk behind ever deeper folders, which grows linearly with the folders it visits, and so do
// links that go down a chain of folders and climb back with "..".
#include "OutsideXml.h"
#include "PluginProcessor.h"
#include "PresetFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
/** A processor whose preset folder lies below a HOME of its own, removed afterwards. */
struct PresetRig
{
    PresetRig()
    {
        std::string pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("vorn2-bench-home-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) != nullptr)
            home = juce::File (pattern);
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor.reset (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
    }

    ~PresetRig()
    {
        processor.reset();
        ::setenv ("HOME", previousHome.c_str(), 1);
        home.deleteRecursively();
    }

    juce::File home;
    std::string previousHome;
    std::unique_ptr<GuipluginAudioProcessor> processor;
};

juce::MemoryBlock savedState (GuipluginAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void BM_ReadSavedStateText (benchmark::State& state)
{
    PresetRig rig;
    const auto blob = savedState (*rig.processor);

    for (auto _ : state)
        benchmark::DoNotOptimize (OutsideXml::readTree (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 8));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
}

void BM_RestoreSavedState (benchmark::State& state)
{
    PresetRig rig;
    const auto blob = savedState (*rig.processor);

    for (auto _ : state)
        rig.processor->setStateInformation (blob.getData(), (int) blob.getSize());
}

/** Loads a saved preset that lies `range(0)` folders below the preset folder. */
void BM_LoadPreset (benchmark::State& state)
{
    PresetRig rig;
    auto& store = *rig.processor->presetManager;
    store.savePreset ("Bench");

    auto folder = store.getPresetFolder();
    for (int64_t i = 0; i < state.range (0); ++i)
        folder = folder.getChildFile ("d");
    folder.createDirectory();
    store.getPresetFolder().getChildFile ("Bench.preset").moveFileTo (folder.getChildFile ("Bench.preset"));

    for (auto _ : state)
        store.loadPreset ("Bench");

    state.SetComplexityN (state.range (0));
}
/** Lists, loads by name and steps once with three links whose text goes `range(0)` folders down a
    chain and climbs back with ".." to the preset beside them; reports the folders opened per round. */
void BM_LinksThatClimbBack (benchmark::State& state)
{
    PresetRig rig;
    auto& store = *rig.processor->presetManager;
    store.savePreset ("Target");

    juce::String down, up;
    for (int64_t i = 0; i < state.range (0); ++i)
        down << "d/", up << "../";

    const auto folder = store.getPresetFolder();
    folder.getChildFile (down).createDirectory();
    for (const auto* name : { "Link1.preset", "Link2.preset", "Link3.preset" })
        if (::symlink ((down + up + "Target.preset").toRawUTF8(), folder.getChildFile (name).getFullPathName().toRawUTF8()) != 0)
            state.SkipWithError ("cannot make the links");

    const auto before = PresetFolder::foldersOpened();

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (store.getAllPresets());
        store.loadPreset ("Link1");
        benchmark::DoNotOptimize (store.loadNextPreset());
    }

    state.counters["folders"] = benchmark::Counter ((double) (PresetFolder::foldersOpened() - before), benchmark::Counter::kAvgIterations);
    state.SetComplexityN (state.range (0));
}
} // namespace

BENCHMARK (BM_ReadSavedStateText);
BENCHMARK (BM_RestoreSavedState);
BENCHMARK (BM_LoadPreset)->Arg (1)->Arg (10)->Arg (100)->Arg (1000)->Complexity();
BENCHMARK (BM_LinksThatClimbBack)->Arg (100)->Arg (200)->Arg (400)->Arg (800)->Complexity (benchmark::oN)->Unit (benchmark::kMillisecond);
