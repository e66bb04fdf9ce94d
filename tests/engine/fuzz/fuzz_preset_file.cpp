// libFuzzer entry for the preset-file reader. Each input is the content of a preset file: it is
// written into the preset folder and loaded by name through the preset store, as the preset bar
// does. The load must not crash, hang or leave a parameter non-finite, and the preset saved right
// after it must read back with one PARAM per parameter.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length)
{
    auto& session = vorn2::fuzz::Session::get();
    auto& processor = session.processor();
    auto& store = *processor.presetManager;
    const auto folder = session.presetFolder();

    if (! folder.getChildFile ("fuzz.preset").replaceWithData (input, length))
        vorn2::fuzz::fail ("cannot write the input into the preset folder");

    store.loadPreset ("fuzz");
    vorn2::fuzz::checkParametersFinite (processor);

    if (! store.savePreset ("saved"))
        vorn2::fuzz::fail ("cannot save the loaded preset");

    vorn2::fuzz::checkOneChildPerParameter (processor, OutsideXml::readTreeFromFile (folder.getChildFile ("saved.preset")));
    return 0;
}
