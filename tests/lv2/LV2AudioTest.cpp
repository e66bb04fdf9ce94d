// Vorn2.lv2 in our lilv host against `vorn2 render` (the AAX module through our AAX test host): the same
// input and settings give the same output to the bit, at every block length, whether the host sends
// the transport once (as time:beat, or as time:bar and time:barBeat only), at every block, or not at
// all. And the parameters the bundle lists are the ones `vorn2 render --help` lists. The bundle's mono
// plug-in (one input, one output) sounds as `vorn2 render` over a mono file, and has the stereo one's
// parameters and window.
#include "LV2TestSupport.h"

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

namespace vorn2::test
{
namespace
{
struct AudioCase
{
    const char* what;
    std::vector<Setting> settings;
    bool playing;
    std::vector<lv2host::PositionReport> reports;   // the ways the LV2 host tells the transport
};

const char* nameOf (lv2host::PositionReport report)
{
    switch (report)
    {
        case lv2host::PositionReport::none: return "no transport";
        case lv2host::PositionReport::onceBeat: return "position once, as time:beat";
        case lv2host::PositionReport::onceBar: return "position once, as time:bar and time:barBeat";
        case lv2host::PositionReport::everyBlock: return "position at every block";
        case lv2host::PositionReport::everyBlockBar: return "position at every block, as time:bar and time:barBeat";
    }
    return "?";
}

/** The plug-in's audio against `vorn2 render` over the same signal (in.wav, of the plug-in's channels). */
struct LV2Audio : LV2Test
{
    static constexpr int frames = 16800;   // 0.35 s: most of a quarter-note pump cycle at 120 BPM
    Signal input;

    void SetUp() override
    {
        LV2Test::SetUp();
        input = makeTestSignal (sampleRate, frames, (size_t) plugin().channels);
        ASSERT_TRUE (writeWav (dir.getChildFile ("in.wav"), input, sampleRate));
    }

    Signal render (const AudioCase& c, int block) { return renderWithVorn2 (dir, "in.wav", c.settings, block, c.playing); }

    Signal lv2 (const AudioCase& c, lv2host::PositionReport report, int block)
    {
        lv2host::Instance instance (*world, sampleRate, block);
        EXPECT_TRUE (instance.ok());
        if (! instance.ok())
            return {};
        EXPECT_EQ (instance.inputs(), plugin().channels);
        EXPECT_EQ (instance.outputs(), plugin().channels);
        for (const auto& s : c.settings)
            instance.setParameter (s.id, s.value);
        instance.setTransport ({ report, 120.0, c.playing });
        return instance.processAll (input, block);
    }
};
} // namespace

TEST_F (LV2Audio, EqualsTheRenderToTheBitAtEveryBlockLengthAndWayOfSendingTheTransport)
{
    using R = lv2host::PositionReport;
    const AudioCase cases[] = {
        { "free pump, odd settings", oddFreeSettings(), true, { R::none, R::onceBeat } },
        { "defaults, transport stopped", {}, false, { R::none, R::onceBeat } },
        { "defaults, synced pump at 120 BPM, playing", {}, true, { R::onceBeat, R::onceBar, R::everyBlock, R::everyBlockBar } },
        { "synced pump at 1/16, deep, playing", deepSixteenthsSettings(), true, { R::onceBeat, R::onceBar } },
    };

    Signal stoppedReference;

    for (const int block : { 1, 64, 512, 4096 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + ", block " + std::to_string (block));
            const auto reference = render (c, block);
            ASSERT_EQ (reference.size(), 2u);
            ASSERT_EQ (reference.front().size(), (size_t) frames);

            if (! c.playing)
                stoppedReference = reference;
            else if (c.settings.empty())
            {
                // The synced pump moves the sound, so matching it is no matter of both doing nothing.
                ASSERT_FALSE (stoppedReference.empty());
                EXPECT_NE (firstDifference (reference, stoppedReference).second, -1) << "the pump did not move";
            }

            for (const auto report : c.reports)
            {
                SCOPED_TRACE (nameOf (report));
                const auto output = lv2 (c, report, block);
                EXPECT_SAME_AUDIO (output, reference);
            }
        }
    }
}

TEST_F (LV2Audio, APositionAsBarAndBarBeatIsTheSameAsTheBeatItNames)
{
    // A host that starts playing from beat 6.125 (bar 1, beat 2.125 of 4/4): told as time:beat or as
    // time:bar and time:barBeat, once, the pump runs the same; and not as it runs from beat 0.
    const auto run = [this] (lv2host::PositionReport report, double startBeat)
    {
        lv2host::Instance instance (*world, sampleRate, 512);
        EXPECT_TRUE (instance.ok());
        instance.setParameter ("TimeRateSync", 1.0f);   // 1/16
        instance.setParameter ("FlushDepth", 1.0f);
        instance.setTransport ({ report, 120.0, true, startBeat });
        return instance.processAll (input, 512);
    };

    const auto asBeat = run (lv2host::PositionReport::onceBeat, 6.125);
    EXPECT_SAME_AUDIO (run (lv2host::PositionReport::onceBar, 6.125), asBeat);
    EXPECT_SAME_AUDIO (run (lv2host::PositionReport::everyBlockBar, 6.125), asBeat);
    EXPECT_NE (firstDifference (run (lv2host::PositionReport::onceBeat, 0.0), asBeat).second, -1);
}

TEST_F (LV2Audio, TwoInstancesInOneHostRunApartAndInstancesComeAndGo)
{
    // Two instances with different settings, run block by block in turn, sound as each does alone.
    const auto configure = [] (lv2host::Instance& instance, bool free)
    {
        if (free)
        {
            instance.setParameter ("FlushSyncOn", 0.0f);
            instance.setParameter ("FlushRate", 9.0f);
        }
        instance.setTransport ({ lv2host::PositionReport::onceBeat, 120.0, true });
    };
    const auto alone = [&] (bool free)
    {
        lv2host::Instance instance (*world, sampleRate, 256);
        configure (instance, free);
        return instance.processAll (input, 256);
    };

    lv2host::Instance a (*world, sampleRate, 256), b (*world, sampleRate, 256);
    ASSERT_TRUE (a.ok() && b.ok());
    configure (a, true);
    configure (b, false);
    Signal outA (2, std::vector<float> (frames)), outB (2, std::vector<float> (frames));
    for (int start = 0; start < frames; start += 256)
    {
        const auto n = std::min (256, frames - start);
        const float* in[] = { input[0].data() + start, input[1].data() + start };
        float* toA[] = { outA[0].data() + start, outA[1].data() + start };
        float* toB[] = { outB[0].data() + start, outB[1].data() + start };
        a.process (in, toA, n);
        b.process (in, toB, n);
    }
    EXPECT_SAME_AUDIO (outA, alone (true));
    EXPECT_SAME_AUDIO (outB, alone (false));

    // Instances made and freed one after another, one kept alive across, each running a few blocks.
    const Signal shortInput { std::vector<float> (input[0].begin(), input[0].begin() + 1024),
                              std::vector<float> (input[1].begin(), input[1].begin() + 1024) };
    Signal first;
    for (int round = 0; round < 12; ++round)
    {
        lv2host::Instance instance (*world, sampleRate, 256);
        ASSERT_TRUE (instance.ok());
        configure (instance, true);
        const auto out = instance.processAll (shortInput, 256);
        if (round == 0)
            first = out;
        else
            EXPECT_SAME_AUDIO (out, first);
    }
}

TEST_F (LV2Audio, TheBundleListsTheParametersOfRenderHelpWithTheirRangesDefaultsAndChoices)
{
    const auto help = runVorn2 ({ "render", "--help" }, dir);
    ASSERT_EQ (help.exitCode, 0) << help.output;

    // The help's table: "  ID  values  default  unit", one row per parameter in host order.
    struct Row
    {
        std::string id, values, defaultValue;
    };
    std::vector<Row> rows;
    {
        std::istringstream lines (help.output.toStdString());
        std::string line;
        bool inTable = false;
        const std::regex row (R"(^  (\S+)\s{2,}(.+?)\s{2,}(\S+)(\s{2,}.*)?$)");
        while (std::getline (lines, line))
        {
            std::smatch m;
            if (! std::regex_match (line, m, row))
                continue;
            if (m[1] == "ID")
            {
                inTable = true;
                continue;
            }
            if (inTable)
                rows.push_back ({ m[1], m[2], m[3] });
        }
    }
    ASSERT_EQ (rows.size(), 17u) << help.output;

    const auto parameters = world->parameters();
    std::map<std::string, lv2host::ParameterInfo> byId;
    for (const auto& p : parameters)
    {
        EXPECT_EQ (p.uri, std::string (VORN2_LV2_URI) + ":" + p.id);
        EXPECT_TRUE (byId.emplace (p.id, p).second) << p.id << " twice";
    }
    ASSERT_EQ (byId.size(), rows.size());

    // Host order: the bundle describes them in the order of the help.
    juce::String turtle = juce::File (juce::String (VORN2_LV2_BUNDLE)).getChildFile ("dsp.ttl").loadFileAsString();
    int lastPosition = -1;

    const auto near = [] (double a, double b) { return std::abs (a - b) <= 1e-5 * std::max (1.0, std::abs (b)); };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto found = byId.find (row.id);
        ASSERT_NE (found, byId.end()) << "not in the bundle";
        const auto& p = found->second;
        ASSERT_TRUE (p.minimum && p.maximum && p.defaultValue);

        // What a user types to set it by name in a host (jalv -c ID=VALUE).
        EXPECT_EQ (p.symbol, row.id);

        const auto position = turtle.indexOf ("plug:" + juce::String (row.id) + "\n\ta lv2:Parameter");
        EXPECT_GT (position, lastPosition) << "out of host order";
        lastPosition = position;

        std::smatch m;
        if (row.values == "on or off")
        {
            EXPECT_EQ (*p.minimum, 0.0);
            EXPECT_EQ (*p.maximum, 1.0);
            EXPECT_EQ (*p.defaultValue, row.defaultValue == "on" ? 1.0 : 0.0);
            ASSERT_EQ (p.scalePoints.size(), 2u);
            EXPECT_EQ (juce::String (p.scalePoints[0].first).toLowerCase(), "off");
            EXPECT_EQ (p.scalePoints[0].second, 0.0);
            EXPECT_EQ (juce::String (p.scalePoints[1].first).toLowerCase(), "on");
            EXPECT_EQ (p.scalePoints[1].second, 1.0);
        }
        else if (std::regex_match (row.values, m, std::regex (R"((.+) \(or #0 to #(\d+)\))")))
        {
            juce::StringArray choices;
            choices.addTokens (juce::String (m[1].str()), " ", "");
            ASSERT_EQ (choices.size(), std::stoi (m[2]) + 1);
            // A choice's labels with the values 0 to n-1, which is its range.
            EXPECT_EQ (*p.minimum, 0.0);
            EXPECT_EQ (*p.maximum, (double) (choices.size() - 1));
            EXPECT_EQ (*p.defaultValue, (double) choices.indexOf (juce::String (row.defaultValue)));
            ASSERT_EQ (p.scalePoints.size(), (size_t) choices.size());
            for (int i = 0; i < choices.size(); ++i)
            {
                EXPECT_EQ (p.scalePoints[(size_t) i].first, choices[i].toStdString());
                EXPECT_EQ (p.scalePoints[(size_t) i].second, (double) i);
            }
        }
        else
        {
            ASSERT_TRUE (std::regex_match (row.values, m, std::regex (R"((\S+) to (\S+?)(,| in).*)"))) << row.values;
            EXPECT_TRUE (near (*p.minimum, std::stod (m[1]))) << *p.minimum;
            EXPECT_TRUE (near (*p.maximum, std::stod (m[2]))) << *p.maximum;
            EXPECT_TRUE (near (*p.defaultValue, std::stod (row.defaultValue))) << *p.defaultValue;
            EXPECT_TRUE (p.scalePoints.empty());
        }
    }
}
/** The bundle's mono plug-in: one audio input and one output, the processor in its mono layout. */
struct LV2MonoAudio : LV2Audio
{
    const BundlePlugin& plugin() const override { return monoPlugin; }
};

TEST_F (LV2MonoAudio, EqualsTheMonoRenderToTheBitAtEveryBlockLength)
{
    // `vorn2 render` over a mono file runs the processor mono, as the mono plug-in does.
    using R = lv2host::PositionReport;
    const AudioCase cases[] = {
        { "free pump, odd settings", oddFreeSettings(), true, { R::none } },
        { "defaults, transport stopped", {}, false, { R::none } },
        { "defaults, synced pump at 120 BPM, playing", {}, true, { R::onceBeat, R::onceBar, R::everyBlock } },
    };

    for (const int block : { 1, 64, 512, 4096 })
    {
        Signal stoppedReference;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + ", block " + std::to_string (block));
            const auto reference = render (c, block);
            ASSERT_EQ (reference.size(), 1u);
            ASSERT_EQ (reference.front().size(), (size_t) frames);

            if (! c.playing)
            {
                stoppedReference = reference;
            }
            else if (c.settings.empty())
            {
                EXPECT_NE (firstDifference (reference, stoppedReference).second, -1) << "the pump did not move";
            }

            for (const auto report : c.reports)
            {
                SCOPED_TRACE (nameOf (report));
                EXPECT_SAME_AUDIO (lv2 (c, report, block), reference);
            }
        }
    }
}

TEST_F (LV2MonoAudio, IsItsOwnPluginWithTheStereoOnesParametersAndWindow)
{
    lv2host::World stereo (VORN2_LV2_BUNDLE, VORN2_LV2_URI);
    ASSERT_TRUE (stereo.ok());

    EXPECT_EQ (world->audioInputs(), 1);
    EXPECT_EQ (world->audioOutputs(), 1);
    EXPECT_EQ (stereo.audioInputs(), 2);
    EXPECT_EQ (stereo.audioOutputs(), 2);

    const auto nameOf = [] (const lv2host::World& w)
    {
        auto* node = lilv_plugin_get_name (w.lilvPlugin());
        const std::string name = node != nullptr ? lilv_node_as_string (node) : "";
        lilv_node_free (node);
        return name;
    };
    EXPECT_EQ (nameOf (*world), VORN2_LV2_MONO_NAME);
    EXPECT_EQ (nameOf (stereo), "Vorn2");

    // The same parameters: URIs (the stereo plug-in's URI and the ID), labels, ranges, defaults, choices
    // (lilv gives them in no set order).
    const auto sorted = [] (std::vector<lv2host::ParameterInfo> list)
    {
        std::sort (list.begin(), list.end(), [] (const auto& a, const auto& b) { return a.uri < b.uri; });
        return list;
    };
    const auto mono = sorted (world->parameters());
    const auto stereoParameters = sorted (stereo.parameters());
    ASSERT_EQ (mono.size(), 17u);
    ASSERT_EQ (mono.size(), stereoParameters.size());
    for (size_t i = 0; i < mono.size(); ++i)
    {
        const auto& m = mono[i];
        const auto& s = stereoParameters[i];
        SCOPED_TRACE (s.uri);
        EXPECT_EQ (m.uri, std::string (VORN2_LV2_URI) + ":" + m.id);
        EXPECT_FALSE (m.id.empty());
        EXPECT_EQ (m.uri, s.uri);
        EXPECT_EQ (m.id, s.id);
        EXPECT_EQ (m.label, s.label);
        EXPECT_EQ (m.range, s.range);
        EXPECT_EQ (m.minimum, s.minimum);
        EXPECT_EQ (m.maximum, s.maximum);
        EXPECT_EQ (m.defaultValue, s.defaultValue);
        EXPECT_EQ (m.scalePoints, s.scalePoints);
    }

    // The same window.
    const auto uisOf = [] (const lv2host::World& w)
    {
        std::vector<std::string> uris;
        auto* uis = lilv_plugin_get_uis (w.lilvPlugin());
        LILV_FOREACH (uis, i, uis)
            uris.push_back (lilv_node_as_uri (lilv_ui_get_uri (lilv_uis_get (uis, i))));
        lilv_uis_free (uis);
        return uris;
    };
    EXPECT_EQ (uisOf (*world).size(), 1u);
    EXPECT_EQ (uisOf (*world), uisOf (stereo));
}
} // namespace vorn2::test
