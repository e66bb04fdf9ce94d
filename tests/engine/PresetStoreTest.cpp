#include "EngineFixtures.h"
#include "OutsideXml.h"
#include "PresetManager.h"
#include "RawFiles.h"
#include "ScopedHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn2::test;

namespace
{
/** A new folder that no other test process can be given too (tests run in parallel). */
juce::File freshTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder: " + pattern);

    return juce::File (pattern);
}

/** Every processor this program builds has a preset store that creates its folder in the documents
    folder below HOME, so before any test runs HOME moves to a folder of its own, also when the
    program is started by hand outside CTest. */
class PrivateHomeForTheWholeRun : public testing::Environment
{
public:
    void SetUp() override
    {
        folder = freshTemporaryFolder ("vorn2-test-home");
        home = std::make_unique<ScopedHome> (folder);
    }

    void TearDown() override
    {
        home.reset();
        folder.deleteRecursively();
    }

private:
    juce::File folder;
    std::unique_ptr<ScopedHome> home;
};

[[maybe_unused]] testing::Environment* const privateHome = testing::AddGlobalTestEnvironment (new PrivateHomeForTheWholeRun);

using ParamValues = std::vector<std::pair<juce::String, juce::String>>;

juce::String presetText (const ParamValues& values, const juce::String& tag = "Vorn2")
{
    juce::XmlElement root (tag);
    root.setAttribute ("presetName", "as saved");

    for (const auto& [id, value] : values)
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }

    return root.toString();
}

void writeFile (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory()) << file.getFullPathName();
    ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
}

void writePreset (const juce::File& file, float depth)
{
    writeFile (file, presetText ({ { "FlushDepth", juce::String (depth) } }));
}

/** Everything below `folder`, links not followed: relative path to content ("/" for a folder). Read
    by bytes, so that names which are not UTF-8 and paths beyond the path limit are seen as well. */
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

std::map<std::string, std::string> snapshot (const juce::File& folder)
{
    return raw::snapshot (pathOf (folder));
}

std::vector<juce::String> toVector (const juce::StringArray& names)
{
    return { names.begin(), names.end() };
}

/** A fresh HOME per test, the preset folder below it, and a processor built on demand so that a test
    can lay out files before the processor's store first looks at them. */
class PresetStore : public testing::Test
{
protected:
    void SetUp() override
    {
        home = freshTemporaryFolder ("vorn2-preset-test");
        scopedHome = std::make_unique<ScopedHome> (home);
        folder = PresetManager::presetDirectory();
        ASSERT_TRUE (folder.isAChildOf (home)) << folder.getFullPathName();
    }

    void TearDown() override
    {
        processor.reset();
        scopedHome.reset();
        raw::removeTree (pathOf (home));
    }

    PresetManager& store()
    {
        if (processor == nullptr)
            processor = makeProcessor();

        return *processor->presetManager;
    }

    float depth() { return getParameter (*processor, "FlushDepth"); }

    juce::String treeText()
    {
        return processor->getValueTreeState().copyState().toXmlString();
    }

    juce::File home, folder;
    std::unique_ptr<ScopedHome> scopedHome;
    std::unique_ptr<GuipluginAudioProcessor> processor;
};

//==============================================================================
TEST_F (PresetStore, ListsFolderAndDirectSubFoldersInOneGoldenOrder)
{
    for (auto name : { "b", "A", "a", "10", "9", "_x", "Wide", ".hidden" })
        writePreset (folder.getChildFile (juce::String (name) + ".preset"), 0.5f);

    writePreset (folder.getChildFile ("Loud.PRESET"), 0.5f);
    writePreset (folder.getChildFile ("x..preset"), 0.5f);        // "x." cannot name a preset
    writePreset (folder.getChildFile ("Bad:name.preset"), 0.5f);  // nor can a name with ':'
    writeFile (folder.getChildFile ("notes.txt"), "not a preset");
    writeFile (folder.getChildFile (".presetsave.tmp"), "<Vorn2");  // a save that never finished
    writePreset (folder.getChildFile ("Bank/Z.preset"), 0.5f);
    writePreset (folder.getChildFile ("Bank/Y.preset"), 0.5f);
    writePreset (folder.getChildFile ("Bank/y.PRESET"), 0.5f);
    writeFile (folder.getChildFile ("Bank/readme.txt"), "");
    writePreset (folder.getChildFile ("Bank/Deep/deep.preset"), 0.5f);  // two levels down: not listed
    ASSERT_TRUE (folder.getChildFile ("Empty").createDirectory());

    const std::vector<juce::String> golden { ".hidden", "10", "9", "A", "a", "b", "Y", "y", "Z", "Loud", "Wide", "_x" };
    EXPECT_EQ (toVector (store().getAllPresets()), golden);

    // The menu's view of the same order: sub-folders keep their place and hold their own presets.
    std::vector<juce::String> shape;

    for (const auto& entry : store().getPresetListing())
    {
        juce::String text = entry.name;

        if (entry.isFolder)
        {
            juce::StringArray inner;

            for (const auto& preset : entry.presets)
            {
                EXPECT_FALSE (preset.isFolder);
                EXPECT_EQ (preset.file.getParentDirectory(), entry.file);
                inner.add (preset.name);
            }

            text << "{" << inner.joinIntoString (",") << "}";
        }

        shape.push_back (text);
    }

    const std::vector<juce::String> goldenShape { ".hidden", "10", "9", "A", "a", "b", "Bank{Y,y,Z}", "Empty{}", "Loud", "Wide", "_x" };
    EXPECT_EQ (shape, goldenShape);
}

TEST_F (PresetStore, ListingOrderComparesUpperCasedCharactersThenCase)
{
    const auto order = [this] (const char* first, const char* second)
    {
        return PresetManager::compareForListing (folder.getChildFile (first), folder.getChildFile (second));
    };

    EXPECT_LT (order ("A.preset", "b.preset"), 0);
    EXPECT_LT (order ("b.preset", "Bank"), 0) << "the full stop sorts before letters";
    EXPECT_LT (order ("10.preset", "9.preset"), 0) << "characters, not numbers";
    EXPECT_GT (order ("_x.preset", "zz.preset"), 0) << "underscore after every letter";
    EXPECT_LT (order ("A.preset", "a.preset"), 0) << "names equal but for case still have one order";
    EXPECT_GT (order ("a.preset", "A.preset"), 0);
    EXPECT_EQ (order ("a.preset", "a.preset"), 0);
}

TEST_F (PresetStore, MissingFolderListsNothing)
{
    store();
    ASSERT_TRUE (folder.deleteRecursively());
    EXPECT_TRUE (store().getAllPresets().isEmpty());
    EXPECT_TRUE (store().getPresetListing().empty());
}

//==============================================================================
struct Step
{
    bool forwards;
    int index;
    const char* current;
    float depth;
};

void runSteps (PresetManager& store, GuipluginAudioProcessor& processor, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        const auto index = step.forwards ? store.loadNextPreset() : store.loadPreviousPreset();
        EXPECT_EQ (index, step.index) << "step " << i;
        EXPECT_EQ (store.getCurrentPreset(), step.current) << "step " << i;
        EXPECT_NEAR (getParameter (processor, "FlushDepth"), step.depth, 1e-5) << "step " << i;
    }
}

TEST_F (PresetStore, StepsWrapAroundTheEnds)
{
    writePreset (folder.getChildFile ("A.preset"), 0.1f);
    writePreset (folder.getChildFile ("b.preset"), 0.2f);
    writePreset (folder.getChildFile ("Bank/Wide.preset"), 0.3f);  // list: A, b, Wide
    auto& presets = store();

    // No current preset: next takes the first entry, previous the last.
    runSteps (presets, *processor, { { true, 0, "A", 0.1f } });
    presets.loadPreset ("");  // ignored
    runSteps (presets, *processor, { { true, 1, "b", 0.2f }, { true, 2, "Wide", 0.3f }, { true, 0, "A", 0.1f },
                                     { false, 2, "Wide", 0.3f }, { false, 1, "b", 0.2f }, { false, 0, "A", 0.1f } });

    auto fresh = makeProcessor();
    runSteps (*fresh->presetManager, *fresh, { { false, 2, "Wide", 0.3f } });

    // "wide" is loaded but is no entry of the list (names there are compared with their case).
    presets.loadPreset ("wide");
    EXPECT_EQ (presets.getCurrentPreset(), "wide");
    runSteps (presets, *processor, { { true, 0, "A", 0.1f } });
    presets.loadPreset ("wide");
    runSteps (presets, *processor, { { false, 2, "Wide", 0.3f } });
}

TEST_F (PresetStore, StepsMovePastRepeatedNamesLoadingEachEntrysOwnFile)
{
    // List: Loud (in Bank), Loud, Zed. A load by name takes the last match, the top-level Loud; a
    // step loads the file of the entry it lands on.
    writePreset (folder.getChildFile ("Bank/Loud.preset"), 0.6f);
    writePreset (folder.getChildFile ("Loud.preset"), 0.3f);
    writePreset (folder.getChildFile ("Zed.preset"), 0.9f);
    auto& presets = store();
    ASSERT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "Loud", "Loud", "Zed" }));

    runSteps (presets, *processor, { { true, 0, "Loud", 0.6f }, { true, 1, "Loud", 0.3f }, { true, 2, "Zed", 0.9f },
                                     { true, 0, "Loud", 0.6f }, { false, 2, "Zed", 0.9f }, { false, 1, "Loud", 0.3f },
                                     { false, 0, "Loud", 0.6f }, { false, 2, "Zed", 0.9f } });

    presets.loadPreset ("Loud");
    EXPECT_NEAR (depth(), 0.3f, 1e-5) << "a load by name still takes the last match";
}

TEST_F (PresetStore, AListedPresetLoadsItsOwnFileWhateverSharesItsName)
{
    writePreset (folder.getChildFile ("X/Same.preset"), 0.1f);
    writePreset (folder.getChildFile ("Y/Same.preset"), 0.2f);
    auto& presets = store();
    const auto listing = presets.getPresetListing();
    ASSERT_EQ (listing.size(), 2u);
    ASSERT_EQ (listing[0].presets.size(), 1u);

    EXPECT_TRUE (presets.loadListedPreset (listing[0].presets[0]));
    EXPECT_NEAR (depth(), 0.1f, 1e-5);
    EXPECT_EQ (presets.getCurrentPreset(), "Same");
    EXPECT_TRUE (presets.loadListedPreset (listing[1].presets[0]));
    EXPECT_NEAR (depth(), 0.2f, 1e-5);

    // A folder is no preset, and a file that went since the listing loads nothing.
    EXPECT_FALSE (presets.loadListedPreset (listing[0]));
    ASSERT_TRUE (folder.getChildFile ("X/Same.preset").deleteFile());
    EXPECT_FALSE (presets.loadListedPreset (listing[0].presets[0]));
    EXPECT_NEAR (depth(), 0.2f, 1e-5);

    // An entry made up by a caller cannot lead out of the folder.
    writePreset (home.getChildFile ("Documents/MorvenLabs/Presets/Up.preset"), 0.9f);
    auto madeUp = listing[1].presets[0];

    for (const auto& place : { PresetManager::ListingEntry().place, PresetFolder::Place { "..", "Up.preset" },
                               PresetFolder::Place { "Y", "..", "..", "Up.preset" }, PresetFolder::Place { "../Up.preset" },
                               PresetFolder::Place { pathOf (home.getChildFile ("Documents/MorvenLabs/Presets/Up.preset")) } })
    {
        madeUp.place = place;
        EXPECT_FALSE (presets.loadListedPreset (madeUp));
        EXPECT_NEAR (depth(), 0.2f, 1e-5);
    }
}

TEST_F (PresetStore, StepsMovePastTwoEntriesOfOneNameThatLeadToOneFile)
{
    // List: Same (a link in Bank to the top one), Same, z.
    writePreset (folder.getChildFile ("Same.preset"), 0.2f);
    writePreset (folder.getChildFile ("z.preset"), 0.4f);
    ASSERT_TRUE (raw::makeLink (pathOf (folder), "Bank/Same.preset", "../Same.preset"));
    auto& presets = store();
    ASSERT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "Same", "Same", "z" }));

    runSteps (presets, *processor, { { true, 0, "Same", 0.2f }, { true, 1, "Same", 0.2f }, { true, 2, "z", 0.4f },
                                     { false, 1, "Same", 0.2f }, { false, 0, "Same", 0.2f }, { false, 2, "z", 0.4f } });
}

struct PickedStepsCase
{
    const char* picked;
    Step next, previous;
};

TEST_F (PresetStore, StepsStartFromTheEntryThatWasLoadedNotTheFirstOfItsName)
{
    writePreset (folder.getChildFile ("a.preset"), 0.1f);
    writePreset (folder.getChildFile ("Same.preset"), 0.2f);
    writePreset (folder.getChildFile ("sub/Same.preset"), 0.3f);
    writePreset (folder.getChildFile ("sub/z.preset"), 0.4f);
    auto& presets = store();
    ASSERT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "a", "Same", "Same", "z" }));
    const auto listing = presets.getPresetListing();
    ASSERT_EQ (listing.size(), 3u);
    ASSERT_EQ (listing[2].presets.size(), 2u);
    const std::map<std::string, PresetManager::ListingEntry> entries { { "Same", listing[1] }, { "sub/Same", listing[2].presets[0] } };
    EXPECT_TRUE (presets.getCurrentPresetPlace().empty()) << "nothing loaded yet";

    const PickedStepsCase cases[] = {
        { "sub/Same", { true, 3, "z", 0.4f }, { false, 1, "Same", 0.2f } },
        { "Same", { true, 2, "Same", 0.3f }, { false, 0, "a", 0.1f } },
    };

    for (const auto& c : cases)
    {
        const auto& picked = entries.at (c.picked);

        for (const auto& step : { c.next, c.previous })
        {
            SCOPED_TRACE (std::string (c.picked) + (step.forwards ? ", then next" : ", then previous"));
            ASSERT_TRUE (presets.loadListedPreset (picked));
            EXPECT_EQ (presets.getCurrentPresetPlace(), picked.place);
            runSteps (presets, *processor, { step });
        }
    }

    // A load by name steps on from the file it loaded: the last of that name.
    presets.loadPreset ("Same");
    EXPECT_NEAR (depth(), 0.3f, 1e-5);
    EXPECT_EQ (presets.getCurrentPresetPlace(), entries.at ("sub/Same").place);
    runSteps (presets, *processor, { { true, 3, "z", 0.4f } });

    // A save steps on from the file it wrote.
    ASSERT_TRUE (presets.savePreset ("Same"));
    EXPECT_EQ (presets.getCurrentPresetPlace(), entries.at ("Same").place);
    runSteps (presets, *processor, { { true, 2, "Same", 0.3f } });

    // A host restore brings a state whose file the store does not know, even with the same name:
    // steps start from the first entry of that name.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (presets.getCurrentPreset(), "Same");
    EXPECT_TRUE (presets.getCurrentPresetPlace().empty());
    runSteps (presets, *processor, { { true, 2, "Same", 0.3f } });

    // So does a name changed in the tree by other means.
    ASSERT_TRUE (presets.loadListedPreset (entries.at ("sub/Same")));
    processor->getValueTreeState().state.setProperty ("presetName", "a", nullptr);
    EXPECT_TRUE (presets.getCurrentPresetPlace().empty());
    runSteps (presets, *processor, { { true, 1, "Same", 0.4f } }); // the save above wrote z's values
}

struct RefusedContentCase
{
    const char* what;
    const char* content;
};

TEST_F (PresetStore, AStepPassesOverAPresetThatDoesNotLoad)
{
    const RefusedContentCase cases[] = {
        { "not well-formed", "<Vorn2><PARAM id=\"FlushDepth\" value=\"0.9\"/>" },
        { "empty", "" },
        { "a DOCTYPE", "<!DOCTYPE Vorn2><Vorn2><PARAM id=\"FlushDepth\" value=\"0.9\"/></Vorn2>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.reset();
        raw::removeTree (pathOf (folder));
        writePreset (folder.getChildFile ("A.preset"), 0.1f);
        ASSERT_TRUE (raw::writeFile (pathOf (folder), "B.preset", c.content));
        writePreset (folder.getChildFile ("C.preset"), 0.3f);
        auto& presets = store();
        ASSERT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "A", "B", "C" }));

        runSteps (presets, *processor, { { true, 0, "A", 0.1f }, { true, 2, "C", 0.3f }, { true, 0, "A", 0.1f },
                                         { false, 2, "C", 0.3f }, { false, 0, "A", 0.1f }, { false, 2, "C", 0.3f } });

        // When nothing in the list loads, a step changes nothing and says so.
        ASSERT_TRUE (raw::writeFile (pathOf (folder), "A.preset", c.content));
        ASSERT_TRUE (raw::writeFile (pathOf (folder), "C.preset", c.content));
        setParameter (*processor, "FlushDepth", 0.7f);
        EXPECT_EQ (presets.loadNextPreset(), -1);
        EXPECT_EQ (presets.loadPreviousPreset(), -1);
        EXPECT_EQ (presets.getCurrentPreset(), "C");
        EXPECT_NEAR (depth(), 0.7f, 1e-5);
    }
}

TEST_F (PresetStore, StepsOnAnEmptyFolderLoadNothing)
{
    auto& presets = store();
    setParameter (*processor, "FlushDepth", 0.33f);
    const auto before = treeText();

    EXPECT_EQ (presets.loadNextPreset(), -1);
    EXPECT_EQ (presets.loadPreviousPreset(), -1);
    EXPECT_EQ (treeText(), before);
    EXPECT_EQ (presets.getCurrentPreset(), "");
}

//==============================================================================
TEST_F (PresetStore, SaveWritesTheWholeTreeUnderItsName)
{
    auto& presets = store();
    setParameter (*processor, "FlushDepth", 0.8f);
    setParameter (*processor, "TimeRateSync", 5.0f);

    ASSERT_TRUE (presets.savePreset ("Wide"));
    EXPECT_EQ (presets.getCurrentPreset(), "Wide");

    const auto file = folder.getChildFile ("Wide.preset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (snapshot (folder).size(), 1u) << "nothing but the preset file, no temporary left over";

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Vorn2 ")) << text;
    EXPECT_TRUE (text.contains ("\r\n  <PARAM ")) << "two blanks per level, CR LF line ends";

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Vorn2");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Wide");

    juce::StringArray ids;

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));

        if (child->getStringAttribute ("id") == "FlushDepth")
        {
            EXPECT_NEAR (child->getDoubleAttribute ("value"), 0.8, 1e-6);
        }
        else if (child->getStringAttribute ("id") == "TimeRateSync")
        {
            EXPECT_NEAR (child->getDoubleAttribute ("value"), 5.0, 1e-6);
        }
    }

    juce::StringArray expected;

    for (auto* parameter : processor->getParameters())
        expected.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID);

    ids.sort (false);
    expected.sort (false);
    EXPECT_EQ (ids, expected) << "one PARAM per parameter";
}

TEST_F (PresetStore, SaveOverwritesTheFileWhoseNameMatchesIgnoringCase)
{
    auto& presets = store();
    setParameter (*processor, "FlushDepth", 0.8f);
    ASSERT_TRUE (presets.savePreset ("Wide"));

    setParameter (*processor, "FlushDepth", 0.7f);
    ASSERT_TRUE (presets.savePreset ("wide"));
    EXPECT_EQ (presets.getCurrentPreset(), "wide");

    const auto files = snapshot (folder);
    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files.begin()->first, "Wide.preset") << "no second file that differs only in case";
    EXPECT_EQ (juce::parseXML (juce::String (files.begin()->second))->getStringAttribute ("presetName"), "wide");

    setParameter (*processor, "FlushDepth", 0.1f);
    presets.loadPreset ("WIDE");
    EXPECT_NEAR (depth(), 0.7f, 1e-5);
    EXPECT_EQ (presets.getCurrentPreset(), "WIDE") << "the name as the caller gave it";
}

TEST_F (PresetStore, SaveThatCannotWriteChangesNothing)
{
    // Runs as root too: a folder where the file should go cannot be replaced by a file, whatever
    // the permissions (a read-only folder would not stop root).
    auto& presets = store();
    ASSERT_TRUE (presets.savePreset ("Before"));
    writeFile (folder.getChildFile ("Wide.preset/keep.txt"), "kept");
    setParameter (*processor, "FlushDepth", 0.9f);
    const auto before = snapshot (home);

    EXPECT_FALSE (presets.savePreset ("Wide"));
    EXPECT_EQ (presets.getCurrentPreset(), "Before") << "a failed save does not name the current preset";
    EXPECT_EQ (snapshot (home), before) << "no file written, replaced or left behind";
}

// A preset file holds its name, so a long name can make a file that the reader would refuse: such a
// save writes nothing, while a short name still fits.
TEST_F (PresetStore, SaveWhoseFileWouldBeTooLargeToReadChangesNothing)
{
    auto& presets = store();
    ASSERT_TRUE (presets.savePreset ("Before"));

    // A state that, saved as a preset without a name, lies ten bytes under the reader's limit.
    const auto restoreWithPadding = [this] (int padding)
    {
        const auto text = "<Vorn2 presetName=\"\" pad=\"" + juce::String::repeatedString ("a", padding) + "\"/>";
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), blob);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    };
    const auto presetFileSize = [this]
    {
        return (int) processor->getValueTreeState().copyState().createXml()->toString().getNumBytesAsUTF8();
    };

    restoreWithPadding (1000);
    ASSERT_LT (presetFileSize(), 2000) << "the padded state was not taken";
    restoreWithPadding (1000 + (int) OutsideXml::maxTextBytes - 10 - presetFileSize());
    ASSERT_EQ (presetFileSize(), (int) OutsideXml::maxTextBytes - 10);

    const auto before = snapshot (home);
    EXPECT_FALSE (presets.savePreset ("Eleven char"));
    EXPECT_EQ (presets.getCurrentPreset(), "");
    EXPECT_EQ (snapshot (home), before);

    ASSERT_TRUE (presets.savePreset ("Ten chars!"));
    EXPECT_EQ (OutsideXml::readTreeFromFile (folder.getChildFile ("Ten chars!.preset"))["presetName"].toString(), "Ten chars!");
}

//==============================================================================
TEST_F (PresetStore, LoadFindsANameAtAnyDepthIgnoringCase)
{
    writeFile (folder.getChildFile ("Bank/Deep/Deeper/Far.preset"),
               presetText ({ { "FlushDepth", "0.25" }, { "FlushGain", "nan" }, { "FlushRate", "inf" } }, "Other"));
    writeFile (folder.getChildFile ("Loud.PRESET"), presetText ({ { "FlushDepth", "0.75" } }));
    auto& presets = store();
    setParameter (*processor, "FlushComp", 10.0f);
    setParameter (*processor, "FlushGain", 5.0f);
    setParameter (*processor, "FlushRate", 2.0f);

    presets.loadPreset ("far");
    EXPECT_NEAR (depth(), 0.25f, 1e-5);
    EXPECT_EQ (presets.getCurrentPreset(), "far");
    EXPECT_NEAR (getParameter (*processor, "FlushGain"), 0.0f, 1e-5) << "not a number: the default";
    EXPECT_NEAR (getParameter (*processor, "FlushRate"), 5.0f, 1e-5) << "infinite: the default";
    EXPECT_NEAR (getParameter (*processor, "FlushComp"), 10.0f, 1e-5) << "missing from the file: kept";
    EXPECT_EQ (processor->getValueTreeState().state.getType().toString(), "Other") << "the file's root tag stays";

    presets.loadPreset ("LOUD");
    EXPECT_NEAR (depth(), 0.75f, 1e-5) << "the extension's case does not matter either";
    EXPECT_EQ (presets.getCurrentPreset(), "LOUD");
}

TEST_F (PresetStore, LoadOfARepeatedNameTakesTheLastInListOrder)
{
    writePreset (folder.getChildFile ("Bank/Loud.preset"), 0.6f);
    writePreset (folder.getChildFile ("Loud.preset"), 0.3f);
    auto& presets = store();

    presets.loadPreset ("Loud");
    EXPECT_NEAR (depth(), 0.3f, 1e-5) << "Bank comes before Loud.preset, so the folder's own file is last";

    // Walked in order: Bank/Loud, Loud, Zed/Inner/loud, Zed/Loud (each folder entered where it stands).
    writePreset (folder.getChildFile ("Zed/Loud.preset"), 0.9f);
    writePreset (folder.getChildFile ("Zed/Inner/loud.preset"), 0.4f);

    for (int i = 0; i < 3; ++i)
    {
        presets.loadPreset ("Loud");
        EXPECT_NEAR (depth(), 0.9f, 1e-5);
        setParameter (*processor, "FlushDepth", 0.5f);
    }
}

TEST_F (PresetStore, LoadThatFindsNothingUsableChangesNothing)
{
    writeFile (folder.getChildFile ("Broken.preset"), "<Vorn2><PARAM id=\"FlushDepth\" value=\"0.9\"/>");
    writeFile (folder.getChildFile ("Empty.preset"), "");
    writePreset (folder.getChildFile ("Other.txt"), 0.9f);
    auto& presets = store();
    ASSERT_TRUE (presets.savePreset ("Kept"));
    setParameter (*processor, "FlushDepth", 0.33f);
    const auto before = treeText();

    for (auto name : { "Broken", "Empty", "Missing", "Other", "Bank" })
    {
        presets.loadPreset (name);
        EXPECT_EQ (treeText(), before) << name;
        EXPECT_EQ (presets.getCurrentPreset(), "Kept") << name;
    }
}

TEST_F (PresetStore, HostRestoreMovesTheCurrentNameWithTheState)
{
    auto& presets = store();
    ASSERT_TRUE (presets.savePreset ("Wide"));

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    auto other = makeProcessor();
    other->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (other->presetManager->getCurrentPreset(), "Wide");

    juce::MemoryBlock withoutName;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Vorn2"), withoutName);
    other->setStateInformation (withoutName.getData(), static_cast<int> (withoutName.getSize()));
    EXPECT_EQ (other->presetManager->getCurrentPreset(), "");

    ASSERT_TRUE (other->presetManager->savePreset ("Next"));
    EXPECT_EQ (other->getValueTreeState().state.getProperty ("presetName").toString(), "Next")
        << "the store follows the restored state, not the one it was built on";
}

//==============================================================================
TEST_F (PresetStore, DeleteRemovesTheFileALoadWouldLoad)
{
    writePreset (folder.getChildFile ("A.preset"), 0.1f);
    writePreset (folder.getChildFile ("b.preset"), 0.2f);
    writePreset (folder.getChildFile ("Bank/Deep.preset"), 0.3f);
    writePreset (folder.getChildFile ("Bank/Loud.preset"), 0.6f);
    writePreset (folder.getChildFile ("Loud.preset"), 0.4f);
    auto& presets = store();
    presets.loadPreset ("A");

    presets.deletePreset ("Deep");
    EXPECT_FALSE (folder.getChildFile ("Bank/Deep.preset").exists()) << "a listed preset in a sub-folder can be deleted";
    EXPECT_EQ (presets.getCurrentPreset(), "A") << "deleting another preset keeps the current one";

    presets.deletePreset ("b");
    EXPECT_FALSE (folder.getChildFile ("b.preset").exists());
    EXPECT_EQ (presets.getCurrentPreset(), "A");

    presets.deletePreset ("Loud");
    EXPECT_FALSE (folder.getChildFile ("Loud.preset").exists()) << "the last match, as a load finds it";
    EXPECT_TRUE (folder.getChildFile ("Bank/Loud.preset").exists());

    presets.deletePreset ("Bank");
    presets.deletePreset ("Missing");
    EXPECT_TRUE (folder.getChildFile ("Bank").isDirectory()) << "a folder is no preset";
    EXPECT_EQ (presets.getCurrentPreset(), "A");

    presets.deletePreset ("a");
    EXPECT_FALSE (folder.getChildFile ("A.preset").exists());
    EXPECT_EQ (presets.getCurrentPreset(), "") << "the current preset, named in another case, is gone";
    EXPECT_NEAR (depth(), 0.1f, 1e-5) << "deleting does not touch the parameters";
}

//==============================================================================
// Names that must be refused outright: they change no file anywhere, read nothing, and leave the
// tree and the current name as they were.
TEST_F (PresetStore, UnsafeNamesTouchNothing)
{
    // Bait outside the preset folder, under the names an unchecked path would reach.
    for (auto path : { "x.preset", "abs.preset", "Documents/x.preset", "Documents/MorvenLabs/x.preset",
                       "Documents/MorvenLabs/Presets/x.preset" })
        writePreset (home.getChildFile (path), 0.91f);

    writePreset (folder.getChildFile ("a/b.preset"), 0.92f);
    auto& presets = store();
    ASSERT_TRUE (presets.savePreset ("Current"));
    setParameter (*processor, "FlushDepth", 0.33f);

    const auto absolute = home.getChildFile ("abs").getFullPathName();
    const juce::String unsafeNames[] = {
        "", " ", "   ", "\t", "..", ".", "../x", "../../x", "../../../x", "../../../../x", absolute, "~/x",
        "a/b", "a\\b", "/", "\\", "x\ny", juce::String ("x") + juce::String::charToString (1) + "y",
        juce::String ("x") + juce::String::charToString (0x7f) + "y", juce::String ("x") + juce::String::charToString (0x85) + "y",
        "bad:name", "bad<", "bad>", "bad\"q", "bad|", "bad?", "bad*", "trailing.", "trailing ", "x."
    };

    const auto files = snapshot (home);
    const auto tree = treeText();

    for (const auto& name : unsafeNames)
    {
        EXPECT_FALSE (PresetManager::isValidPresetName (name)) << name;
        EXPECT_FALSE (presets.savePreset (name)) << name;
        presets.loadPreset (name);
        presets.deletePreset (name);

        EXPECT_EQ (snapshot (home), files) << name;
        EXPECT_EQ (treeText(), tree) << name;
        EXPECT_EQ (presets.getCurrentPreset(), "Current") << name;
    }
}

// Unusual names that are fine as file names stay inside the preset folder.
TEST_F (PresetStore, UnusualButSafeNamesStayInsideTheFolder)
{
    auto& presets = store();
    const auto before = snapshot (home);

    const juce::String names[] = { "~", "~x", "..x", "x..y", " leading", juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf" "code") };

    for (const auto& name : names)
    {
        setParameter (*processor, "FlushDepth", 0.6f);
        ASSERT_TRUE (presets.savePreset (name)) << name;

        auto after = snapshot (home);
        // Joined by hand: the framework's getChildFile would read a leading "~" as a home folder.
        const auto relative = juce::File (folder.getFullPathName() + "/" + name + ".preset").getRelativePathFrom (home);
        EXPECT_EQ (after.size(), before.size() + 1) << name;
        EXPECT_EQ (after.count (relative.toStdString()), 1u) << name << " wrote elsewhere";

        setParameter (*processor, "FlushDepth", 0.1f);
        presets.loadPreset (name);
        EXPECT_NEAR (depth(), 0.6f, 1e-5) << name;

        presets.deletePreset (name);
        EXPECT_EQ (snapshot (home), before) << name;
    }
}

//==============================================================================
struct DefaultPresetCase
{
    const char* label;
    const char* path;
    bool loads;
};

void PrintTo (const DefaultPresetCase& row, std::ostream* out)
{
    *out << (*row.path != 0 ? row.path : "no file");
}

class DefaultPreset : public PresetStore, public testing::WithParamInterface<DefaultPresetCase>
{
};

TEST_P (DefaultPreset, ProcessorLoadsItWhenBuilt)
{
    const auto& row = GetParam();

    if (juce::String (row.path).isNotEmpty())
        writeFile (folder.getChildFile (row.path), presetText ({ { "FlushDepth", "0.8" }, { "FlushOn", "0" } }));

    auto& presets = store();
    EXPECT_NEAR (depth(), row.loads ? 0.8f : 0.5f, 1e-5);
    EXPECT_NEAR (getParameter (*processor, "FlushOn"), row.loads ? 0.0f : 1.0f, 1e-5);
    EXPECT_EQ (presets.getCurrentPreset(), row.loads ? "default" : "");

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), row.loads ? "default" : "");
}

INSTANTIATE_TEST_SUITE_P (Locations, DefaultPreset,
                          testing::Values (DefaultPresetCase { "InTheFolder", "default.preset", true },
                                           DefaultPresetCase { "DeepAndInAnotherCase", "Bank/Deep/DEFAULT.Preset", true },
                                           DefaultPresetCase { "Absent", "", false },
                                           DefaultPresetCase { "OnlyASimilarName", "defaults.preset", false }),
                          [] (const testing::TestParamInfo<DefaultPresetCase>& row) { return std::string (row.param.label); });

// The store adds "presetName" to what it loads, so a preset counts with it: a root that holds the
// most attributes the reader takes, none of them "presetName", would give a host state and a preset
// that no later load takes.
TEST_F (PresetStore, APresetIsLoadedOnlyWhenItsSaveReadsBackAndThenRoundTripsToTheSameBytes)
{
    for (const int attributes : { 16, 15 })
    {
        SCOPED_TRACE (attributes);
        processor.reset();
        juce::String text ("<Vorn2");
        for (int i = 0; i < attributes; ++i)
            text << " a" << i << "=\"" << i << "\"";
        writeFile (folder.getChildFile ("default.preset"), text + "><PARAM id=\"FlushDepth\" value=\"0.8\"/></Vorn2>");

        auto& presets = store();
        const bool loads = attributes < 16;
        EXPECT_NEAR (depth(), loads ? 0.8f : 0.5f, 1e-5);
        EXPECT_EQ (presets.getCurrentPreset(), loads ? "default" : "");

        ASSERT_TRUE (presets.savePreset ("default"));
        const auto saved = folder.getChildFile ("default.preset").loadFileAsString();
        presets.loadPreset ("default");
        EXPECT_NEAR (depth(), loads ? 0.8f : 0.5f, 1e-5);
        ASSERT_TRUE (presets.savePreset ("default"));
        EXPECT_EQ (folder.getChildFile ("default.preset").loadFileAsString(), saved);
    }
}

TEST_F (PresetStore, ProcessorIgnoresADefaultThatIsNotXml)
{
    writeFile (folder.getChildFile ("default.preset"), "FlushDepth=0.8");
    store();
    EXPECT_NEAR (depth(), 0.5f, 1e-5);
    EXPECT_EQ (store().getCurrentPreset(), "");
}

TEST_F (PresetStore, MissingFolderIsCreatedWithItsParents)
{
    ASSERT_FALSE (home.getChildFile ("Documents").exists());
    store();
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (PresetStore, FolderThatCannotBeCreatedLeavesAWorkingProcessor)
{
    // A regular file where the documents folder should be: no folder can be made below it, not
    // even by root.
    const auto documents = home.getChildFile ("Documents");
    writeFile (documents, "in the way");
    auto& presets = store();

    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (presets.getAllPresets().isEmpty());
    EXPECT_EQ (presets.loadNextPreset(), -1);
    EXPECT_EQ (presets.loadPreviousPreset(), -1);

    setParameter (*processor, "FlushDepth", 0.7f);
    EXPECT_FALSE (presets.savePreset ("Wide"));
    EXPECT_EQ (presets.getCurrentPreset(), "");
    presets.loadPreset ("Wide");
    presets.deletePreset ("Wide");
    EXPECT_NEAR (depth(), 0.7f, 1e-5);
    EXPECT_EQ (documents.loadFileAsString(), "in the way");
    EXPECT_EQ (snapshot (home).size(), 1u);
}

TEST_F (PresetStore, LinksPointingBackUpDoNotTrapTheSearch)
{
    writePreset (folder.getChildFile ("Bank/Deep/Far.preset"), 0.25f);
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Bank/Up"), false));
    ASSERT_TRUE (folder.getChildFile ("Bank").createSymbolicLink (folder.getChildFile ("Bank/Deep/Back"), false));
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Loop"), false));
    auto& presets = store();

    presets.loadPreset ("Far");
    EXPECT_NEAR (depth(), 0.25f, 1e-5);
    presets.loadPreset ("Missing");
    presets.deletePreset ("Missing");
    EXPECT_EQ (presets.getCurrentPreset(), "Far");

    // A linked sub-folder is listed like any other (here it shows the folder's own presets: none).
    EXPECT_TRUE (presets.getAllPresets().isEmpty());
    presets.deletePreset ("Far");
    EXPECT_FALSE (folder.getChildFile ("Bank/Deep/Far.preset").exists());
}

//==============================================================================
TEST_F (PresetStore, NeverFollowsALinkOutOfTheFolder)
{
    const auto elsewhere = home.getChildFile ("Elsewhere");
    writePreset (elsewhere.getChildFile ("Outside.preset"), 0.9f);
    writePreset (elsewhere.getChildFile ("Target.preset"), 0.8f);
    writePreset (folder.getChildFile ("Inside.preset"), 0.3f);
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder.getChildFile ("Bank"), false));
    ASSERT_TRUE (elsewhere.getChildFile ("Target.preset").createSymbolicLink (folder.getChildFile ("Linked.preset"), false));
    ASSERT_TRUE (folder.getChildFile ("Inside.preset").createSymbolicLink (folder.getChildFile ("Alias.preset"), false));
    auto& presets = store();

    EXPECT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "Alias", "Inside" }));

    for (const auto* name : { "Outside", "Linked", "Target" })
    {
        presets.loadPreset (name);
        EXPECT_NEAR (depth(), 0.5f, 1e-5) << name;
        presets.deletePreset (name);
    }

    EXPECT_TRUE (elsewhere.getChildFile ("Outside.preset").existsAsFile());
    EXPECT_TRUE (elsewhere.getChildFile ("Target.preset").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Linked.preset").isSymbolicLink());

    // A link that stays inside is followed; deleting it removes the link, not the preset.
    presets.loadPreset ("Alias");
    EXPECT_NEAR (depth(), 0.3f, 1e-5);
    presets.deletePreset ("Alias");
    EXPECT_FALSE (folder.getChildFile ("Alias.preset").isSymbolicLink());
    EXPECT_TRUE (folder.getChildFile ("Inside.preset").existsAsFile());
}

TEST_F (PresetStore, APresetFolderThatIsALinkWorksAsAnyOther)
{
    const auto real = home.getChildFile ("RealPresets");
    ASSERT_TRUE (real.createDirectory());
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.createSymbolicLink (folder, false));
    writePreset (real.getChildFile ("Bank/Warm.preset"), 0.2f);
    auto& presets = store();

    setParameter (*processor, "FlushDepth", 0.7f);
    EXPECT_TRUE (presets.savePreset ("Wide"));
    EXPECT_TRUE (real.getChildFile ("Wide.preset").existsAsFile());
    EXPECT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "Warm", "Wide" }));

    presets.loadPreset ("Warm");
    EXPECT_NEAR (depth(), 0.2f, 1e-5);
    presets.deletePreset ("Warm");
    EXPECT_FALSE (real.getChildFile ("Bank/Warm.preset").exists());
}

TEST_F (PresetStore, OnlyRegularFilesWithinTheSizeCapAreTouched)
{
    // A FIFO named "default.preset" kept the processor's constructor waiting for a writer forever.
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::mkfifo (folder.getChildFile ("default.preset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Zero.preset"), false));
    const auto padding = juce::String::repeatedString (" ", (int) OutsideXml::maxTextBytes);
    writeFile (folder.getChildFile ("Big.preset"), presetText ({ { "FlushDepth", "0.9" } }) + padding);
    writePreset (folder.getChildFile ("Fine.preset"), 0.4f);
    auto& presets = store();

    EXPECT_NEAR (depth(), 0.5f, 1e-5);
    EXPECT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "Fine" }));

    for (const auto* name : { "default", "Zero", "Big" })
    {
        presets.loadPreset (name);
        EXPECT_NEAR (depth(), 0.5f, 1e-5) << name;
    }

    presets.loadPreset ("Fine");
    EXPECT_NEAR (depth(), 0.4f, 1e-5);
}

TEST_F (PresetStore, AHostileDefaultLeavesTheProcessorAsBuilt)
{
    const char* const texts[] = {
        "<Vorn2 presetName=\"p\"><?pi?>x<PARAM id=\"FlushDepth\" value=\"0.2\"/></Vorn2>",
        "<!DOCTYPE Vorn2 SYSTEM \"/dev/zero\"><Vorn2 presetName=\"x\"/>",
        "<Vorn2><PARAM id=\"FlushDepth\" value=\"0.2\"/><PARAM id=\"FlushDepth\" value=\"1e999999999999999\"/></Vorn2>",
    };

    writeFile (folder.getChildFile ("default.preset"), texts[0]);
    EXPECT_NEAR ((store(), depth()), 0.5f, 1e-5);
    EXPECT_EQ (store().getCurrentPreset(), "");
    processor.reset();

    writeFile (folder.getChildFile ("default.preset"), texts[1]);
    EXPECT_NEAR ((store(), depth()), 0.5f, 1e-5);
    processor.reset();

    // Well-formed, with a repeated parameter whose last value is out of range: the default.
    writeFile (folder.getChildFile ("default.preset"), texts[2]);
    EXPECT_NEAR ((store(), depth()), 0.5f, 1e-5);
    EXPECT_EQ (store().getCurrentPreset(), "default");
    EXPECT_EQ (treeText().indexOf ("FlushDepth"), treeText().lastIndexOf ("FlushDepth")) << treeText();
}

TEST_F (PresetStore, TheWalkStaysInsideTheFolderAndTakesAnyDepth)
{
    // A "default.preset" outside the folder, reachable through links to the root of the disk and
    // to the home folder: the walk never goes there.
    writePreset (home.getChildFile ("default.preset"), 0.9f);
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (folder.getChildFile ("Root"), false));
    ASSERT_TRUE (home.createSymbolicLink (folder.getChildFile ("Home"), false));

    // And 1500 folders deep, a preset at the bottom, whose path is longer than any path the system
    // takes, and a link beside it that leads to it by way of "..".
    std::string deepest;
    for (int i = 0; i < 1500; ++i)
        deepest += "dd/";
    ASSERT_GT (deepest.size(), (size_t) PATH_MAX);
    ASSERT_TRUE (raw::writeFile (pathOf (folder), deepest + "Bottom.preset", presetText ({ { "FlushDepth", "0.35" } }).toStdString()));
    ASSERT_TRUE (raw::makeLink (pathOf (folder), deepest + "Again.preset", "../dd/./Bottom.preset"));

    auto& presets = store();
    EXPECT_NEAR (depth(), 0.5f, 1e-5);
    EXPECT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> {}));

    presets.loadPreset ("Bottom");
    EXPECT_NEAR (depth(), 0.35f, 1e-5);
    setParameter (*processor, "FlushDepth", 0.5f);
    presets.loadPreset ("Again");
    EXPECT_NEAR (depth(), 0.35f, 1e-5);

    presets.deletePreset ("Bottom");
    EXPECT_EQ (snapshot (folder).count (deepest + "Bottom.preset"), 0u);
    EXPECT_EQ (snapshot (folder).count (deepest + "Again.preset"), 1u);
}

struct ClimbingLinksCase
{
    const char* what;
    int depth;   // how many folders each link goes down, and then back up with ".."
    int links;
    bool chained; // each link leads to the next link, the last to the preset; else each leads to the preset
};

/** Lays out `c` with `depth` folders in `folder`: one chain of folders "d/d/...", the preset
    "Target.preset" at the top, and the links "Link1.preset", "Link2.preset"... whose text goes down
    the chain and climbs back with "..". */
void layOutClimbingLinks (const juce::File& folder, const ClimbingLinksCase& c, int depth)
{
    std::string down, up;
    for (int i = 0; i < depth; ++i)
        down += "d/", up += "../";
    ASSERT_TRUE (raw::makeFolder (pathOf (folder), down));
    writePreset (folder.getChildFile ("Target.preset"), 0.25f);

    for (int i = 1; i <= c.links; ++i)
    {
        const auto to = c.chained && i < c.links ? "Link" + std::to_string (i + 1) + ".preset" : std::string ("Target.preset");
        ASSERT_LT ((down + up + to).size(), (size_t) PATH_MAX);
        ASSERT_TRUE (raw::makeLink (pathOf (folder), "Link" + std::to_string (i) + ".preset", down + up + to));
    }
}

// Links whose text goes far down and climbs back with ".." cost in proportion to the way they walk:
// the folders the store opens grow with the depth as a line, not as its square (where every ".."
// reopened the way from the top, these layouts took minutes). Counted, not timed; the time is in
// bench/OutsideDataBenchmark.cpp.
TEST_F (PresetStore, LinksThatClimbBackWithDotDotCostInProportionToTheirWay)
{
    const ClimbingLinksCase cases[] = {
        { "3 links 800 folders down and back up", 800, 3, false },
        { "5 links in a row through 600 folders", 600, 5, true },
    };

    // Folders opened while a processor is built (its load of "default" walks the whole folder), the
    // presets are listed, one is loaded by name and the store steps forwards and back.
    const auto foldersOpenedToListLoadAndStep = [this] (const ClimbingLinksCase& c)
    {
        const auto before = PresetFolder::foldersOpened();
        auto& presets = store();

        std::vector<juce::String> expected;
        for (int i = 1; i <= c.links; ++i)
            expected.push_back ("Link" + juce::String (i));
        expected.push_back ("Target");
        EXPECT_EQ (toVector (presets.getAllPresets()), expected);

        presets.loadPreset ("Link1");
        EXPECT_EQ (presets.getCurrentPreset(), "Link1");
        EXPECT_NEAR (depth(), 0.25f, 1e-5);

        for (const auto& [forwards, index] : { std::pair { true, 1 }, std::pair { false, 0 } })
        {
            setParameter (*processor, "FlushDepth", 0.5f);
            EXPECT_EQ (forwards ? presets.loadNextPreset() : presets.loadPreviousPreset(), index);
            EXPECT_NEAR (depth(), 0.25f, 1e-5) << "the link leads to the preset";
        }

        return PresetFolder::foldersOpened() - before;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.reset();
        raw::removeTree (pathOf (folder));
        ASSERT_TRUE (folder.createDirectory());
        layOutClimbingLinks (folder, c, c.depth);
        const auto opened = foldersOpenedToListLoadAndStep (c);

        // Each pass over the folder (the default load's walk, the listing, the load by name and one
        // listing per step) follows every link's way once, and walks the chain of folders itself down
        // and back up: one folder opened per step at most. Were every ".." to reopen the way from the
        // top, it would cost about half the depth in folders each.
        const auto waySteps = (unsigned long long) (2 * c.depth * (c.chained ? c.links * (c.links + 1) / 2 : c.links));
        const auto passes = 5ull;
        EXPECT_LE (opened, (waySteps + 2ull * (unsigned long long) c.depth) * passes);
    }
}

//==============================================================================
// The folder's names are bytes from anywhere: a name that is not valid UTF-8 is passed over before
// anything is made of it.
TEST (PresetFolderNames, StrictUtf8AcceptsEveryCharacterAndNothingElse)
{
    const std::pair<std::string, bool> cases[] = {
        { "", true }, { "plain.preset", true }, { "\xc3\xa9", true }, { "\xe2\x82\xac", true },
        { "\xed\x9f\xbf", true },         // U+D7FF, the last before the surrogates
        { "\xee\x80\x80", true },         // U+E000, the first after them
        { "\xf0\x90\x80\x80", true },     // U+10000
        { "\xf4\x8f\xbf\xbf", true },     // U+10FFFF
        { "\xc0\xaf", false }, { "\xc1\xbf", false }, { "\xe0\x80\xaf", false }, { "\xe0\x9f\xbf", false },
        { "\xf0\x80\x80\xaf", false }, { "\xf0\x8f\xbf\xbf", false },  // overlong forms
        { "\xed\xa0\x80", false }, { "\xed\xbf\xbf", false },           // surrogates
        { "\xf4\x90\x80\x80", false }, { "\xf5\x80\x80\x80", false }, { "\xff", false }, { "\xfe", false },
        { "\x80", false }, { "a\xbf" "b", false },                             // continuation without a lead
        { "\xc3", false }, { "\xe2\x82", false }, { "\xf0\x9f\x98", false }, { "\xe2\x82x", false },  // cut short
        { "caf\xe9", false },                                              // Latin-1
        { std::string ("a\0b", 3), false },
    };

    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ (PresetFolder::isStrictUtf8 (bytes), valid) << testing::PrintToString (bytes);
}

TEST_F (PresetStore, NamesThatAreNotUtf8ArePassedOverByEveryOperation)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto base = pathOf (folder);
    const auto bait = presetText ({ { "FlushDepth", "0.9" } }).toStdString();

    // A lead byte then 240 "A": this name made the framework's conversion write past its buffer.
    const std::string badNames[] = {
        "\xf0" + std::string (240, 'A') + ".preset", "\xf0" + std::string (240, 'A'), "caf\xe9.preset", "\xc3.preset",
        "\xc1\xbfx.preset", "\xed\xa0\x80.preset", "\xf4\x90\x80\x80.preset", "\xe0\x80\xaf" "default.preset",
    };

    for (const auto& name : badNames)
    {
        ASSERT_TRUE (raw::writeFile (base, name, bait));
        ASSERT_TRUE (raw::writeFile (base, "Bank/" + name, bait));
    }

    // A folder whose name is not UTF-8 is passed over with all it holds, and so is a link through one.
    ASSERT_TRUE (raw::writeFile (base, "\xff/Hidden.preset", bait));
    ASSERT_TRUE (raw::makeLink (base, "Through.preset", "\xff/Hidden.preset"));
    ASSERT_TRUE (raw::writeFile (base, "\xc3\x9c" "ber.preset", presetText ({ { "FlushDepth", "0.2" } }).toStdString()));
    ASSERT_TRUE (raw::writeFile (base, "Bank/Good.preset", presetText ({ { "FlushDepth", "0.3" } }).toStdString()));
    const auto badFiles = snapshot (folder);

    auto& presets = store();  // the processor loads "default" while it is built
    EXPECT_NEAR (depth(), 0.5f, 1e-5);
    EXPECT_EQ (toVector (presets.getAllPresets()), (std::vector<juce::String> { "Good", juce::CharPointer_UTF8 ("\xc3\x9c" "ber") }));

    std::vector<juce::String> shape;
    for (const auto& entry : presets.getPresetListing())
        shape.push_back (entry.name + (entry.isFolder ? "/" : ""));
    EXPECT_EQ (shape, (std::vector<juce::String> { "Bank/", juce::CharPointer_UTF8 ("\xc3\x9c" "ber") }));

    for (const auto* name : { "Hidden", "Through", "default", "caf", "x" })
    {
        presets.loadPreset (name);
        EXPECT_NEAR (depth(), 0.5f, 1e-5) << name;
    }

    runSteps (presets, *processor, { { true, 0, "Good", 0.3f }, { true, 1, "\xc3\x9c" "ber", 0.2f }, { true, 0, "Good", 0.3f } });

    ASSERT_TRUE (presets.savePreset ("Saved"));
    presets.deletePreset ("Saved");
    presets.deletePreset ("Hidden");
    presets.deletePreset ("Through");
    EXPECT_EQ (snapshot (folder), badFiles) << "every file as it was";
}

TEST_F (PresetStore, AnOverlongSlashDoesNotLeadOutOfTheFolder)
{
    ASSERT_TRUE (folder.createDirectory());
    // "..", then 0xC0 0xAF (an overlong "/"), then the name: read loosely, "../xy.preset".
    const auto above = folder.getParentDirectory();
    writePreset (above.getChildFile ("xy.preset"), 0.9f);
    writePreset (above.getChildFile ("default.preset"), 0.9f);
    ASSERT_TRUE (raw::writeFile (pathOf (folder), "..\xc0\xafxy.preset", "<Vorn2/>"));
    ASSERT_TRUE (raw::writeFile (pathOf (folder), "..\xc0\xaf" "default.preset", "<Vorn2/>"));
    const auto before = snapshot (home);

    auto& presets = store();
    EXPECT_NEAR (depth(), 0.5f, 1e-5) << "a new instance does not load the default above the folder";
    EXPECT_EQ (presets.getCurrentPreset(), "");
    EXPECT_TRUE (presets.getAllPresets().isEmpty());

    presets.loadPreset ("xy");
    EXPECT_NEAR (depth(), 0.5f, 1e-5);
    presets.deletePreset ("xy");
    presets.deletePreset ("default");
    EXPECT_EQ (snapshot (home), before);

    // A save under the name writes a new file in the folder, never the one above.
    ASSERT_TRUE (presets.savePreset ("xy"));
    auto after = snapshot (home);
    EXPECT_EQ (after.erase (pathOf (folder.getChildFile ("xy.preset")).substr (pathOf (home).size() + 1)), 1u);
    EXPECT_EQ (after, before);
}

TEST_F (PresetStore, ASaveNeverWritesThroughAPlantedLink)
{
    ASSERT_TRUE (folder.createDirectory());
    // Links planted where the save's temporary file goes, one dangling and one to a file outside,
    // and the preset itself a link to a file outside.
    const auto outside = home.getChildFile ("Outside");
    writeFile (outside.getChildFile ("kept.txt"), "kept");
    writeFile (outside.getChildFile ("Wide.preset"), "outside");
    ASSERT_TRUE (raw::makeLink (pathOf (folder), ".presetsave.tmp", pathOf (outside.getChildFile ("planted"))));
    ASSERT_TRUE (raw::makeLink (pathOf (folder), ".presetsave(2).tmp", pathOf (outside.getChildFile ("kept.txt"))));
    ASSERT_TRUE (raw::makeLink (pathOf (folder), "Wide.preset", pathOf (outside.getChildFile ("Wide.preset"))));
    const auto outsideBefore = snapshot (outside);
    auto& presets = store();
    setParameter (*processor, "FlushDepth", 0.8f);

    ASSERT_TRUE (presets.savePreset ("Wide"));
    EXPECT_EQ (snapshot (outside), outsideBefore) << "nothing made, written or replaced outside";

    const auto inside = snapshot (folder);
    EXPECT_EQ (inside.size(), 3u) << "the two planted links and the preset, no temporary file left";
    EXPECT_EQ (inside.at (".presetsave.tmp").rfind ("-> ", 0), 0u);
    ASSERT_EQ (inside.count ("Wide.preset"), 1u);
    EXPECT_NE (inside.at ("Wide.preset").rfind ("-> ", 0), 0u) << "the preset is a file of its own now";

    setParameter (*processor, "FlushDepth", 0.1f);
    presets.loadPreset ("Wide");
    EXPECT_NEAR (depth(), 0.8f, 1e-5);
}

TEST_F (PresetStore, AFolderSwappedForALinkMeanwhileNeverLeadsOutside)
{
    // "Bank" is swapped, as one step, between a real folder and a link to a folder outside, while
    // the store loads and deletes the preset of the name that both hold.
    const auto outside = home.getChildFile ("Outside");
    writePreset (outside.getChildFile ("Swap.preset"), 0.9f);
    writePreset (folder.getChildFile ("Bank/Swap.preset"), 0.3f);
    ASSERT_TRUE (raw::makeLink (pathOf (folder), "Other", pathOf (outside)));
    const raw::Fd bank (::open (pathOf (folder.getChildFile ("Bank")).c_str(), raw::folderFlags));
    const raw::Fd presetFolder (::open (pathOf (folder).c_str(), raw::folderFlags));
    ASSERT_TRUE (bank.isOpen());
    auto& presets = store();

    const auto insideText = presetText ({ { "FlushDepth", "0.3" } }).toStdString();
    std::atomic<bool> stop { false };
    std::thread swapper ([&]
    {
        while (! stop.load())
            ::renameat2 (presetFolder.get(), "Bank", presetFolder.get(), "Other", RENAME_EXCHANGE);
    });

    // Until enough loads have found the real folder in place; the swap decides how many tries that takes.
    int tries = 0, loadsInside = 0;
    const auto tryAll = [&]
    {
    for (; tries < 20000 && (tries < 300 || loadsInside < 20); ++tries)
    {
        setParameter (*processor, "FlushDepth", 0.5f);
        presets.loadPreset ("Swap");
        const auto loaded = depth();
        ASSERT_NE (loaded, 0.9f) << "read the preset outside";
        loadsInside += std::abs (loaded - 0.3f) < 1e-5f ? 1 : 0;

        presets.deletePreset ("Swap");
        ASSERT_TRUE (outside.getChildFile ("Swap.preset").existsAsFile()) << "deleted the preset outside";

        // Put back through the real folder's own descriptor, wherever the swap has it now.
        const raw::Fd file (::openat (bank.get(), "Swap.preset", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ASSERT_EQ (::write (file.get(), insideText.data(), insideText.size()), (ssize_t) insideText.size());
    }
    };

    tryAll();
    stop = true;
    swapper.join();
    EXPECT_GE (loadsInside, 20) << "after " << tries << " tries";
}

TEST_F (PresetStore, ProcessorsBuiltAndDestroyedOffTheMessageThreadNeverRaceTheTreesTimer)
{
    // The framework's timer writes each tree on the message thread from the moment the tree exists,
    // while hosts build processors (which load "default") and destroy them on threads of their own.
    // The message thread is held still while a processor goes: the framework's timer does not wait
    // for a callback under way, which is its own matter. The hold uses relaxed flags only, so that
    // ThreadSanitizer still sees every access of the store that the timer's writes do not order.
    // Each hold is numbered, so that the answer to one round can never pass for the next one's.
    writePreset (folder.getChildFile ("default.preset"), 0.3f);
    std::atomic<int> holdRequested { 0 }, held { 0 }, released { 0 }, messageLoops { 0 }, wrong { 0 };
    std::atomic<bool> done { false }, timedOut { false };

    const auto waitUntil = [&timedOut] (auto&& condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (! condition())
        {
            if (timedOut.load (std::memory_order_relaxed) || std::chrono::steady_clock::now() > giveUp)
            {
                timedOut.store (true, std::memory_order_relaxed);
                return false;
            }

            std::this_thread::yield();
        }

        return true;
    };

    std::thread host ([&]
    {
        for (int round = 1; round <= 6; ++round)
        {
            auto instance = makeProcessor();
            if (std::abs (getParameter (*instance, "FlushDepth") - 0.3f) > 1.0e-5f || instance->presetManager->getCurrentPreset() != "default")
                wrong.fetch_add (1, std::memory_order_relaxed);

            // As a host that automates the new instance at once: the timer then writes the tree,
            // given a few turns of the message loop to do so.
            setParameter (*instance, "FlushRate", 2.0f + (float) round);
            const auto loopsBefore = messageLoops.load (std::memory_order_relaxed);

            if (! waitUntil ([&] { return messageLoops.load (std::memory_order_relaxed) >= loopsBefore + 30; }))
                break;

            holdRequested.store (round, std::memory_order_relaxed);

            if (! waitUntil ([&] { return held.load (std::memory_order_relaxed) == round; }))
                break;

            instance.reset();
            released.store (round, std::memory_order_relaxed);
        }

        done = true;
    });

    while (! done)
    {
        if (const auto round = holdRequested.load (std::memory_order_relaxed); round != held.load (std::memory_order_relaxed))
        {
            held.store (round, std::memory_order_relaxed);
            waitUntil ([&] { return released.load (std::memory_order_relaxed) == round; });
        }
        else
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            messageLoops.fetch_add (1, std::memory_order_relaxed);
        }
    }

    host.join();
    EXPECT_FALSE (timedOut.load()) << "a round waited more than a minute";
    EXPECT_EQ (wrong.load(), 0);
}

} // namespace
