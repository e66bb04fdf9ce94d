// Registration of the real module, as a host sees it, against the product's external interfaces.
#include "ModuleTestSupport.h"

#include <AAX_Enums.h>
#include <AAX_Errors.h>
#include <AAX_UIDs.h>

using namespace vorn2;
using vorn2::testhost::FakeComponentDescriptor;

namespace
{
// Packs four characters into one big-endian value, the first character in the top byte, so "abcd"
// gives 0x61626364. Each character goes through uint8_t first, so a byte above 0x7F is not
// sign-extended. The fifth array element, the terminator, is ignored.
constexpr int32_t fourCC (const char (&code)[5])
{
    return (int32_t) (((uint32_t) (uint8_t) code[0] << 24) | ((uint32_t) (uint8_t) code[1] << 16)
                      | ((uint32_t) (uint8_t) code[2] << 8) | (uint32_t) (uint8_t) code[3]);
}

// The order in which an instance must report its parameter IDs, spelled exactly as registered. The
// instance test appends the bypass ID after these seventeen entries.
const char* const hostOrder[] = { "FlushOn", "CompOn", "FlushSyncOn", "FlushDepth", "FlushGain", "FlushComp",
                                  "FlushAtackBias", "FlushReleaseBias", "FlushAtackAngleStart", "FlushAtackAngleEnd",
                                  "FlushReleaseAngleStart", "FlushReleaseAngleEnd", "FlushRate", "FlushRateSync",
                                  "LowMidCrossoverFreq", "MidHighCrossoverFreq", "TimeRateSync" };
}

// Checks the module's identity as one effect in the collection, then the effect's names and
// category. It also checks that every procedure pointer it registered is non-null. Close must then
// report no problems.
TEST (ModuleRegistration, EffectIdentityMatchesTheProduct)
{
    auto host = moduletest::openModule();
    ASSERT_NE (host, nullptr);

    acfUInt64 version = 0;
    EXPECT_EQ (host->Module().GetSDKVersion (&version), 0);
    // The SDK version is compared against one exact value, so any change in the version the module
    // reports fails here.
    EXPECT_EQ (version, 0x00000204013449E0ull);

    const auto& collection = host->Collection();
    ASSERT_EQ (collection.effects.size(), 1u);
    EXPECT_EQ (collection.effects.front().first, "com.Morvenlabs.Vorn2");
    EXPECT_EQ (collection.manufacturerName, "Morvenlabs");
    // Exactly two package names are expected, both the same.
    EXPECT_EQ (collection.packageNames, (std::vector<std::string> { "Vorn2", "Vorn2" }));
    EXPECT_EQ (collection.packageVersion, 0x10200u);

    const auto& effect = host->Effect();
    EXPECT_EQ (effect.names, (std::vector<std::string> { "Vorn2" }));
    EXPECT_EQ (effect.categories, (uint32_t) AAX_ePlugInCategory_Dynamics);
    // Both creation procedures must be registered. The loop below checks that every registered
    // procedure, these and any others, is non-null, and tags a failure with its ID.
    EXPECT_NE (effect.procPtrs.count (kAAX_ProcPtrID_Create_EffectParameters), 0u);
    EXPECT_NE (effect.procPtrs.count (kAAX_ProcPtrID_Create_EffectGUI), 0u);
    for (const auto& [id, pointer] : effect.procPtrs)
        EXPECT_NE (pointer, nullptr) << id;

    EXPECT_TRUE (host->Close().empty());
}

// Each channel count in the table must have its own component, with a native process procedure,
// its own Native and AudioSuite codes and matching in and out stem formats.
TEST (ModuleRegistration, MonoAndStereoComponentsWithCodesAndTheBypassPort)
{
    auto host = moduletest::openModule();
    ASSERT_NE (host, nullptr);
    ASSERT_EQ (host->Effect().components.size(), 2u);

    struct Expected { int channels; int32_t stemFormat; int32_t nativeID; int32_t audioSuiteID; };
    const Expected table[] = { { 1, AAX_eStemFormat_Mono, fourCC ("jcbb"), fourCC ("jybb") },
                               { 2, AAX_eStemFormat_Stereo, fourCC ("jccc"), fourCC ("jycc") } };
    for (const auto& expected : table)
    {
        // Labels every failure inside the loop with the channel count, 1 or 2.
        SCOPED_TRACE (expected.channels);
        const FakeComponentDescriptor* component = host->ComponentFor (expected.channels);
        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->processProcs.size(), 1u);
        const auto& proc = component->processProcs.front();
        EXPECT_EQ (proc.kind, "native");
        EXPECT_NE (proc.procedure, nullptr);
        const auto& p = proc.properties;
        EXPECT_EQ (p.at (AAX_eProperty_ManufacturerID), fourCC ("MLQ1"));
        EXPECT_EQ (p.at (AAX_eProperty_ProductID), fourCC ("vrn2"));
        EXPECT_EQ (p.at (AAX_eProperty_PlugInID_Native), expected.nativeID);
        EXPECT_EQ (p.at (AAX_eProperty_PlugInID_AudioSuite), expected.audioSuiteID);
        EXPECT_EQ (p.at (AAX_eProperty_InputStemFormat), expected.stemFormat);
        EXPECT_EQ (p.at (AAX_eProperty_OutputStemFormat), expected.stemFormat);
        EXPECT_EQ (p.at (AAX_eProperty_CanBypass), 1);
        EXPECT_EQ (p.at (AAX_eProperty_Constraint_MultiMonoSupport), 1);

        // Every field of kind "data-in port" must sit at index 3 with detail 4, and at least one
        // must exist.
        bool bypassPort = false;
        for (const auto& field : component->fields)
            if (field.kind == "data-in port")
            {
                EXPECT_EQ (field.index, 3);
                EXPECT_EQ (field.detail, 4);
                bypassPort = true;
            }
        EXPECT_TRUE (bypassPort);
    }
    EXPECT_TRUE (host->Close().empty());
}

// The inner scope destroys the instance before LiveObjects is checked for zero at the end.
TEST (ModuleRegistration, InstanceOffersTheSeventeenParametersInHostOrderThenTheBypass)
{
    auto host = moduletest::openModule();
    ASSERT_NE (host, nullptr);
    {
        testhost::ModuleInstance instance (*host, 2, 48000.0);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        // While the instance lives, it is the host's only live object.
        EXPECT_EQ (host->LiveObjects(), 1);

        std::vector<std::string> expected (std::begin (hostOrder), std::end (hostOrder));
        expected.push_back ("MasterBypassID");
        // The instance's parameter IDs and the automation registrations must both match the same
        // 18-entry list, with the bypass last.
        EXPECT_EQ (instance.ParameterIDs(), expected);
        EXPECT_EQ (instance.BypassID(), "MasterBypassID");
        EXPECT_EQ (instance.Automation().Registered(), expected);

        int32_t chunks = 0;
        EXPECT_EQ (instance.Effect().GetNumberOfChunks (&chunks), AAX_SUCCESS);
        // Two chunks, with the controls chunk at index 0 and the processor chunk at index 1.
        EXPECT_EQ (chunks, 2);
        AAX_CTypeID first = 0, second = 0;
        instance.Effect().GetChunkIDFromIndex (0, &first);
        instance.Effect().GetChunkIDFromIndex (1, &second);
        EXPECT_EQ (first, testhost::kControlsChunkType);
        EXPECT_EQ (second, testhost::kProcessorChunkType);
    }
    EXPECT_EQ (host->LiveObjects(), 0);
    const auto problems = host->Close();
    // Only the first problem is printed on failure.
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
}
