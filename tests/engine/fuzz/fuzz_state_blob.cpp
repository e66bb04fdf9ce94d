// libFuzzer entry for the processor's state reader. Each input is a state blob as a host hands it
// back (magic, length, text). Whatever it holds, the restore must not crash, hang or leave a
// parameter non-finite; the state saved right after it must read back with one PARAM per
// parameter, and restoring that save must change no parameter and save the very same bytes again.
// The same input then goes through the restore of each plug-in format: VST3 setState of
// Vorn2.vst3's component (which reads the VST3 client's own data at the end of a state too) and the
// LV2 state interface of Vorn2.lv2, with the same check of what each saves afterwards.
#include "FuzzSupport.h"
#include "FormatRestore.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
juce::MemoryBlock saveState (GuipluginAudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (saved.getSize() <= 9)
        vorn2::fuzz::fail ("the saved state is empty");

    return saved;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* input, size_t length)
{
    if (length > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = vorn2::fuzz::Session::get().processor();
    processor.setStateInformation (input, (int) length);
    vorn2::fuzz::checkParametersFinite (processor);
    const auto restored = vorn2::fuzz::parameterValues (processor);

    const auto saved = saveState (processor);
    vorn2::fuzz::checkOneChildPerParameter (processor, OutsideXml::readTree (static_cast<const char*> (saved.getData()) + 8,
                                                                            saved.getSize() - 8));

    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    if (vorn2::fuzz::parameterValues (processor) != restored)
        vorn2::fuzz::fail ("restoring the saved state changes a parameter");

    if (saveState (processor) != saved)
        vorn2::fuzz::fail ("the restored save saves different bytes");

    vorn2::fuzz::Vst3Restore::get().drive (input, length);
    vorn2::fuzz::Lv2Restore::get().drive (input, length);
    return 0;
}
