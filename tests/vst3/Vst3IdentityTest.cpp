// Vorn2.vst3 as a host's scan sees it: one effect, "Vorn2" by "Morvenlabs", version 1.2.0, of the
// dynamics category, with the class IDs the framework derives from the manufacturer code 'MLQ1' and
// the product code 'vrn2', and the controller class beside it.
#include "Vst3TestSupport.h"

#include <algorithm>

using namespace vorn2;

namespace
{
/** A four-character code as the class ID holds it: its characters' bytes in order, in hexadecimal. */
std::string hexOfCode (const char (&code)[5])
{
    return juce::String::toHexString (code, 4, 0).toUpperCase().toStdString();
}

const vst3host::ClassInfo* classOf (const vst3host::FactoryInfo& factory, const std::string& category)
{
    const auto found = std::find_if (factory.classes.begin(), factory.classes.end(),
                                     [&] (const auto& c) { return c.category == category; });
    return found == factory.classes.end() ? nullptr : &*found;
}
} // namespace

TEST (Vst3Identity, TheFactoryOffersVorn2ByMorvenlabsUnderClassIDsFromItsCodes)
{
    vst3host::FactoryInfo factory;
    juce::String error;
    ASSERT_TRUE (vst3host::readFactory (vst3test::bundle(), factory, error)) << error;

    EXPECT_EQ (factory.vendor, "Morvenlabs");
    ASSERT_EQ (factory.classes.size(), 2u) << "the processor and its controller, nothing else";

    // The framework's class IDs: two words of its own, then the manufacturer and product codes.
    const auto codes = hexOfCode ("MLQ1") + hexOfCode ("vrn2");
    ASSERT_EQ (codes, "4D4C513176726E32");

    const auto* component = classOf (factory, "Audio Module Class");
    ASSERT_NE (component, nullptr);
    EXPECT_EQ (component->cid, "ABCDEF019182FAEB" + codes);
    EXPECT_EQ (component->name, "Vorn2");
    EXPECT_EQ (component->vendor, "Morvenlabs");
    EXPECT_EQ (component->version, "1.2.0");
    EXPECT_EQ (component->subCategories, "Fx|Dynamics");

    const auto* controller = classOf (factory, "Component Controller Class");
    ASSERT_NE (controller, nullptr);
    EXPECT_EQ (controller->cid, "ABCDEF011234ABCD" + codes);
    EXPECT_EQ (controller->name, "Vorn2");
}

TEST (Vst3Identity, AHostsScanFindsOneEffectInStereo)
{
    const auto found = vst3host::scan (vst3test::bundle());
    ASSERT_EQ (found.size(), 1);
    const auto& description = *found[0];

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Vorn2");
    EXPECT_EQ (description.manufacturerName, "Morvenlabs");
    EXPECT_EQ (description.version, "1.2.0");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}
