// Both chunks through the real module: a saved project restores every parameter and "presetName"; damaged
// chunks from a saved project change nothing and crash nothing.
#include "ModuleTestSupport.h"

#include <AAX_Errors.h>

using namespace vorn2;
using testhost::kControlsChunkType;
using testhost::kProcessorChunkType;

namespace
{
// Normalised values set before saving, nine in all. The tests check that a fresh instance's
// defaults differ from the resulting values, so a restore can be observed.
const std::map<std::string, double> savedSettings {
    { "FlushOn", 1.0 }, { "CompOn", 1.0 }, { "FlushDepth", 0.25 }, { "FlushGain", 0.9 }, { "FlushRate", 0.61 },
    { "FlushAtackAngleStart", 0.2 }, { "LowMidCrossoverFreq", 0.4 }, { "TimeRateSync", 0.875 }, { "FlushRateSync", 0.125 } };

// Takes a snapshot of every reported parameter, the bypass included, keyed by ID so that two
// snapshots compare regardless of order.
std::map<std::string, double> valuesOf (testhost::ModuleInstance& instance)
{
    std::map<std::string, double> values;
    for (const auto& id : instance.ParameterIDs())
        values[id] = instance.NormalizedValue (id);
    return values;
}

/** The 'juce' chunk with its preset name replaced (the blob's length field follows the text). */
std::vector<uint8_t> withPresetName (const std::vector<uint8_t>& blob, const juce::String& name)
{
    // An unparseable blob gives an empty vector, which then goes to SetChunk as is.
    // copyXmlToBinary rewrites the whole blob, header included, so the length field matches the
    // new text.
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.data(), (int) blob.size());
    if (xml == nullptr)
        return {};
    xml->setAttribute ("presetName", name);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return { static_cast<const uint8_t*> (block.getData()), static_cast<const uint8_t*> (block.getData()) + block.getSize() };
}

// Returns one of three distinct sentinels, for no chunk, a blob that does not parse or a missing
// attribute. This lets a failed read still be compared between instances.
juce::String presetNameOf (testhost::ModuleInstance& instance)
{
    std::vector<uint8_t> blob;
    if (instance.GetChunk (kProcessorChunkType, blob) != AAX_SUCCESS)
        return "<no chunk>";
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.data(), (int) blob.size());
    return xml != nullptr ? xml->getStringAttribute ("presetName", "<missing>") : "<not a blob>";
}

// SetUp opens the module, and an assert there ends the test before its body runs. Instances are
// locals of each test body, so they are gone before TearDown closes the host.
class ModuleState : public testing::Test
{
protected:
    void SetUp() override
    {
        host = moduletest::openModule();
        ASSERT_NE (host, nullptr);
    }

    void TearDown() override
    {
        if (host != nullptr)
        {
            const auto problems = host->Close();
            EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
        }
    }

    /** Saves a project from an instance with savedSettings and the preset name "Night Drive". */
    std::vector<uint8_t> saveProject (std::map<std::string, double>& values)
    {
        // The instance is destroyed when this returns; only the saved project bytes and the value
        // snapshot outlive it.
        testhost::ModuleInstance instance (*host, 2, 48000.0);
        EXPECT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        for (const auto& [id, value] : savedSettings)
            EXPECT_EQ (instance.SetParameter (id, value), AAX_SUCCESS);
        std::vector<uint8_t> blob;
        EXPECT_EQ (instance.GetChunk (kProcessorChunkType, blob), AAX_SUCCESS);
        // Replaces the processor chunk with a renamed copy.
        EXPECT_EQ (instance.SetChunk (kProcessorChunkType, withPresetName (blob, "Night Drive")), AAX_SUCCESS);
        // The snapshot is taken after that SetChunk, so it holds the values the chunk left behind.
        values = valuesOf (instance);
        std::vector<uint8_t> project;
        EXPECT_EQ (testhost::saveInstanceState (instance, project), AAX_SUCCESS);
        return project;
    }

    std::unique_ptr<testhost::ModuleHost> host;
};
}

TEST_F (ModuleState, RoundTripRestoresEveryParameterAndThePresetName)
{
    std::map<std::string, double> saved;
    const auto project = saveProject (saved);

    testhost::ModuleInstance restored (*host, 2, 48000.0);
    ASSERT_EQ (restored.Status(), AAX_SUCCESS);
    const auto defaults = valuesOf (restored);
    // Guards the test: if the defaults already equalled the saved values, the restore below would
    // prove nothing.
    ASSERT_NE (defaults, saved);

    std::string error;
    ASSERT_EQ (testhost::restoreInstanceState (restored, project, error), AAX_SUCCESS) << error;
    const auto values = valuesOf (restored);
    // The 1e-6 tolerance allows for float rounding of the normalised values.
    for (const auto& [id, value] : saved)
        EXPECT_NEAR (values.at (id), value, 1e-6) << id;
    EXPECT_EQ (presetNameOf (restored), "Night Drive");

    // Saving again gives a project that restores the same.
    std::vector<uint8_t> again;
    ASSERT_EQ (testhost::saveInstanceState (restored, again), AAX_SUCCESS);
    // The two projects are compared as ordered (type, bytes) chunk lists rather than as raw
    // container bytes.
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> first, second;
    ASSERT_TRUE (testhost::readStateContainer (project, first, error));
    ASSERT_TRUE (testhost::readStateContainer (again, second, error));
    EXPECT_EQ (first, second);
}

TEST_F (ModuleState, EachChunkAloneRestoresTheParameters)
{
    std::map<std::string, double> saved;
    const auto project = saveProject (saved);
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> chunks;
    std::string error;
    ASSERT_TRUE (testhost::readStateContainer (project, chunks, error));
    ASSERT_EQ (chunks.size(), 2u);
    EXPECT_EQ (chunks[0].first, kControlsChunkType);
    EXPECT_EQ (chunks[1].first, kProcessorChunkType);

    for (const auto& [type, data] : chunks)
    {
        SCOPED_TRACE (type == kControlsChunkType ? "elck" : "juce");
        // A mono 44.1 kHz instance shows that a chunk saved from stereo at 48 kHz does not depend
        // on channel count or rate.
        testhost::ModuleInstance instance (*host, 1, 44100.0);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS);
        ASSERT_EQ (instance.SetChunk (type, data), AAX_SUCCESS);
        const auto values = valuesOf (instance);
        // The bypass is skipped because it appears in the saved snapshot but is not checked
        // against each chunk.
        for (const auto& [id, value] : saved)
            if (id != "MasterBypassID")
                EXPECT_NEAR (values.at (id), value, 1e-6) << id;
    }
}

TEST_F (ModuleState, DamagedChunksChangeNothingAndCrashNothing)
{
    std::map<std::string, double> saved;
    const auto project = saveProject (saved);
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> chunks;
    std::string error;
    ASSERT_TRUE (testhost::readStateContainer (project, chunks, error));

    // Each damaged chunk goes to a fresh instance at its defaults, which must keep them.
    std::map<std::string, double> before;
    juce::String nameBefore;
    {
        // Defaults come from a separate fresh instance. Every damaged case below is compared
        // against them, so this relies on each new instance starting at the same defaults.
        testhost::ModuleInstance fresh (*host, 2, 48000.0);
        ASSERT_EQ (fresh.Status(), AAX_SUCCESS);
        before = valuesOf (fresh);
        nameBefore = presetNameOf (fresh);
    }
    ASSERT_NE (before, saved);

    for (const auto& [type, data] : chunks)
    {
        const size_t n = data.size();
        // A length above 64 keeps every cut below within the data and above zero. For n = 101 the
        // cuts are 0, 1, 5, 9, 21 and 51, then 96 and 100 for 'elck' or 61 and 71 for 'juce'.
        ASSERT_GT (n, 64u);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
        // Cut inside the data: 'elck' entries end on multiples of 4, so these odd lengths end inside an
        // entry; the 'juce' text is cut inside an element (the framework's reader forgives a cut in the
        // closing tag itself, which loses nothing).
        const bool controls = type == kControlsChunkType;
        for (size_t keep : { (size_t) 0, (size_t) 1, (size_t) 5, (size_t) 9, (size_t) 21, (n / 2) | 1,
                             controls ? n - 5 : n - 40, controls ? n - 1 : n - 30 })
            damaged.emplace_back ("cut to " + std::to_string (keep), std::vector<uint8_t> (data.begin(), data.begin() + (std::ptrdiff_t) keep));
        // XOR with 0x5A changes each of the first four bytes, whatever their value.
        auto wrongStart = data;
        for (size_t i = 0; i < 4; ++i)
            wrongStart[i] ^= 0x5A;
        damaged.emplace_back ("first bytes changed", wrongStart);
        // The fixed seed makes the noise the same on every run.
        juce::Random random (77);
        std::vector<uint8_t> noise (n);
        for (auto& b : noise)
            b = (uint8_t) random.nextInt (256);
        damaged.emplace_back ("noise", noise);
        if (type == kProcessorChunkType)
        {
            // Bytes 4 to 7, which this test treats as the processor chunk's length field, are set
            // to all ones.
            auto hugeLength = data;
            for (size_t i = 4; i < 8; ++i)
                hugeLength[i] = 0xFF;
            damaged.emplace_back ("length field all ones", hugeLength);
        }

        for (const auto& [what, bytes] : damaged)
        {
            SCOPED_TRACE (std::string (type == kControlsChunkType ? "elck " : "juce ") + what);
            testhost::ModuleInstance instance (*host, 2, 48000.0);
            ASSERT_EQ (instance.Status(), AAX_SUCCESS);
            // The result code is ignored; only the unchanged values and preset name count.
            instance.SetChunk (type, bytes);   // any answer will do, as long as nothing changes
            EXPECT_EQ (valuesOf (instance), before);
            EXPECT_EQ (presetNameOf (instance), nameBefore);
        }
    }

    // One instance serves all the remaining checks, so each one must leave it at its defaults for
    // the next.
    testhost::ModuleInstance instance (*host, 2, 48000.0);
    ASSERT_EQ (instance.Status(), AAX_SUCCESS);
    // A state file whose 'elck' chunk the module refuses restores nothing, not even its good 'juce' chunk.
    {
        auto mixed = chunks;
        ASSERT_EQ (mixed[0].first, kControlsChunkType);
        // Drops the controls chunk's last 5 bytes, which ends it inside an entry. The processor
        // chunk after it stays intact.
        mixed[0].second.resize (mixed[0].second.size() - 5);
        EXPECT_NE (testhost::restoreInstanceState (instance, testhost::writeStateContainer (mixed), error), AAX_SUCCESS);
        EXPECT_EQ (valuesOf (instance), before);
        EXPECT_EQ (presetNameOf (instance), nameBefore);
    }

    // A state file that is not whole restores nothing at all.
    for (size_t keep : { (size_t) 3, (size_t) 8, project.size() / 2, project.size() - 1 })
    {
        // Cuts the container itself to 3 bytes, 8 bytes, half its size or one byte short.
        std::vector<uint8_t> cut (project.begin(), project.begin() + (std::ptrdiff_t) keep);
        EXPECT_NE (testhost::restoreInstanceState (instance, cut, error), AAX_SUCCESS);
        EXPECT_EQ (valuesOf (instance), before);
    }
}
