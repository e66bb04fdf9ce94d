// libFuzzer entry for the preset-file reader. Each input is the content of a preset file: it is
// written into the preset folder and loaded by name through the preset store, as the preset bar
// does. The load must not crash, hang or leave a parameter non-finite; the preset saved right after
// it under the same name must read back with one PARAM per parameter, and loading that file must
// change no parameter and save the very same bytes again.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace
{
juce::MemoryBlock saveAndRead (PresetManager& store, const juce::File& file)
{
    if (! store.savePreset ("fuzz"))
        vorn2::fuzz::fail ("cannot save the loaded preset");

    juce::MemoryBlock saved;

    if (! file.loadFileAsData (saved))
        vorn2::fuzz::fail ("cannot read the saved preset");

    return saved;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length)
{
    auto& session = vorn2::fuzz::Session::get();
    auto& processor = session.processor();
    auto& store = *processor.presetManager;
    const auto file = session.presetFolder().getChildFile ("fuzz.preset");

    if (! file.replaceWithData (input, length))
        vorn2::fuzz::fail ("cannot write the input into the preset folder");

    store.loadPreset ("fuzz");
    vorn2::fuzz::checkParametersFinite (processor);
    const auto loaded = vorn2::fuzz::parameterValues (processor);

    const auto saved = saveAndRead (store, file);
    vorn2::fuzz::checkOneChildPerParameter (processor, OutsideXml::readTree (saved.getData(), saved.getSize()));

    store.loadPreset ("fuzz");

    if (vorn2::fuzz::parameterValues (processor) != loaded)
        vorn2::fuzz::fail ("loading the saved preset changes a parameter");

    if (saveAndRead (store, file) != saved)
        vorn2::fuzz::fail ("the loaded save saves different bytes");

    return 0;
}
