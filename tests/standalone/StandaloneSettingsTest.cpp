// The standalone application's settings file: read once and checked before the framework sees any of it;
// a file refused leaves the defaults, is kept aside whole and is said so; what is saved reads back.
#include "StandaloneSettings.h"

#include "HostileSettingsFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "LV2StateText.h"
#include "OutsideXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;
using vorn2::test::standalone::longestPresetName;
using vorn2::test::standalone::settingsText;
using vorn2::test::standalone::stateWithPresetName;
using vorn2::test::standalone::value;

// The processor returned by createPluginFilter is owned by the unique_ptr and deleted with it.
std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

// A device set-up as the framework's device manager writes it.
const juce::String deviceSetup = "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"Auto-connect ON\" "
                                 "audioInputDeviceName=\"Auto-connect ON\" audioDeviceRate=\"48000.0\" "
                                 "audioDeviceBufferSize=\"256\"><MIDIINPUT identifier=\"in &amp; &#233;\"/></DEVICESETUP>";

/** A settings file as the framework's own properties file writes one, with the device set-up and a
    state. */
juce::String goodFile (const juce::MemoryBlock& state)
{
    // The device set-up is an element inside a VALUE, not an attribute. lastStateFile carries
    // escaped characters, so reading must unescape them.
    return settingsText ("  <VALUE name=\"audioSetup\">\n    " + deviceSetup + "\n  </VALUE>\n"
                         + value ("shouldMuteInput", "0") + value ("windowX", "120") + value ("windowY", "80")
                         + value ("lastStateFile", "/home/someone/a &lt;b&gt; &amp; &#233;.state")
                         + value ("filterState", state.toBase64Encoding()));
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    return content;
}

/** A file's bytes to compare: the framework compares two empty blocks through a null pointer. */
std::string bytesIn (const juce::File& file)
{
    // The file is read whole into memory. An empty or missing file gives an empty string, so two
    // empty files compare equal.
    const auto content = contentOf (file);
    return content.isEmpty() ? std::string() : std::string (static_cast<const char*> (content.getData()), content.getSize());
}


// Each test gets a fresh temporary folder that holds the settings file and its kept-aside copy,
// and the folder is deleted after the test.
class StandaloneSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile picks a name that does not exist yet, and that name is then made into a
        // directory.
        folder = juce::File::createTempFile ("vorn2-settings");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File settingsFile() const { return folder.getChildFile ("Vorn2.settings"); }
    juce::File keptAside() const { return folder.getChildFile ("Vorn2.settings.bad"); }

    /** Reads the settings on another thread, so that a read that blocks (on a FIFO) fails the test
        instead of hanging it. */
    std::unique_ptr<StandaloneSettings> readWithoutHanging()
    {
        // The reader is built on its own thread, with the same arguments the tests below use
        // directly.
        auto reading = std::async (std::launch::async, [this] { return std::make_unique<StandaloneSettings> (settingsFile(), -1); });

        // 10 s is far longer than any normal read takes, so reaching it means the read is blocked.
        if (reading.wait_for (10s) != std::future_status::ready)
        {
            ADD_FAILURE() << "reading the settings file blocks";
            // Returning here would destroy the future from std::async, and that destructor waits
            // for the blocked thread, so the process ends here instead.
            std::terminate();   // the thread cannot be stopped
        }

        return reading.get();
    }

    /** The values of a saved settings file, read through the same check as at start. */
    static std::optional<juce::StringPairArray> valuesIn (const juce::File& file)
    {
        // A saved file is held to the same size limit and regular-file check as one read at start,
        // so a save the reader would refuse gives nullopt.
        const auto content = OutsideXml::readSmallRegularFile (file, StandaloneSettings::maxFileBytes);

        if (! content.has_value())
            return std::nullopt;

        // readText parses the bytes just read, and its result is what the tests compare against.
        return StandaloneSettings::readText (content->getData(), content->getSize());
    }

    juce::File folder;
};

//==============================================================================
TEST_F (StandaloneSettingsTest, a_file_of_the_framework_with_device_set_up_and_state_reads_and_saves_back_the_same)
{
    const auto state = stateWithPresetName (12);
    ASSERT_TRUE (settingsFile().replaceWithText (goodFile (state)));

    auto settings = readWithoutHanging();
    // A good file gives the read outcome and an empty report.
    EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::read);
    EXPECT_TRUE (settings->report().isEmpty()) << settings->report();

    // What the framework's holder reads: the device set-up as XML, the state, the plain values.
    const auto setup = settings->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setup->getIntAttribute ("audioDeviceBufferSize"), 256);
    ASSERT_NE (setup->getChildByName ("MIDIINPUT"), nullptr);
    // The &amp; and the numeric entity in the attribute come back as plain characters once the XML
    // is parsed.
    EXPECT_EQ (setup->getChildByName ("MIDIINPUT")->getStringAttribute ("identifier"), juce::CharPointer_UTF8 ("in & \xc3\xa9"));

    juce::MemoryBlock restored;
    ASSERT_TRUE (restored.fromBase64Encoding (settings->getValue ("filterState")));
    EXPECT_EQ (restored, state);
    // The default passed is true, so false can only come from the "0" stored in the file.
    EXPECT_FALSE (settings->getBoolValue ("shouldMuteInput", true));
    EXPECT_EQ (settings->getIntValue ("windowX"), 120);
    EXPECT_EQ (settings->getValue ("lastStateFile"), juce::CharPointer_UTF8 ("/home/someone/a <b> & \xc3\xa9.state"));

    // Saved (as the framework's holder changes a value at quit), it reads back to the same values.
    const auto before = settings->getAllProperties();
    settings->setValue ("windowX", 121);
    // windowX is changed first so the save has a change in it, as happens when the application
    // quits.
    ASSERT_TRUE (settings->save());
    const auto saved = valuesIn (settingsFile());
    ASSERT_TRUE (saved.has_value());
    // A saved file with the same number of values as before has neither dropped nor added any.
    EXPECT_EQ (saved->size(), before.size());

    for (const auto& key : before.getAllKeys())
        EXPECT_EQ ((*saved)[key], key == "windowX" ? juce::String ("121") : before[key]) << key;

    // And the framework's own reader finds the device set-up as an element, as it wrote it.
    juce::PropertiesFile::Options options;
    // juce::PropertiesFile here reads the saved file with default options, apart from the reader
    // being tested.
    juce::PropertiesFile framework (settingsFile(), options);
    EXPECT_EQ (framework.getXmlValue ("audioSetup")->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (framework.getValue ("filterState"), before["filterState"]);
    // A file that was read is never moved aside.
    EXPECT_FALSE (keptAside().exists());
}

TEST_F (StandaloneSettingsTest, the_largest_state_the_processor_takes_reads_and_saves_back)
{
    const auto state = stateWithPresetName (longestPresetName());
    // This state is meant to come within 1024 bytes of the reader's text limit, so the test checks
    // the case closest to that limit.
    ASSERT_GT (state.getSize() + 1024, OutsideXml::maxTextBytes) << "within a few lines of the reader's limit";
    ASSERT_LE (state.getSize(), vorn2::plugins::largestStateBytes());

    {
        auto processor = makeProcessor();
        // The processor is given the state and asked for it back. A mismatch means the test would
        // be checking a state the application never holds.
        processor->setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock taken;
        processor->getStateInformation (taken);
        ASSERT_EQ (taken, state) << "the processor does not take the largest state";
    }

    ASSERT_TRUE (settingsFile().replaceWithText (goodFile (state)));
    auto settings = readWithoutHanging();
    ASSERT_EQ (settings->outcome(), StandaloneSettings::Outcome::read) << settings->report();
    // The base64 text comes through unchanged, so nothing was cut at the size limit.
    EXPECT_EQ (settings->getValue ("filterState"), state.toBase64Encoding());

    settings->setValue ("windowY", 81);
    ASSERT_TRUE (settings->save());
    const auto saved = valuesIn (settingsFile());
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ ((*saved)["filterState"], state.toBase64Encoding());
}

TEST_F (StandaloneSettingsTest, a_hostile_file_leaves_the_defaults_says_why_in_one_line_and_is_kept_aside_whole)
{
    const auto state = stateWithPresetName (12);
    const auto good = goodFile (state);

    const auto cases = vorn2::test::standalone::hostileSettingsFiles (good);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // TearDown and SetUp give each hostile case an empty folder of its own, so one case's
        // leftovers cannot change the next.
        TearDown();
        SetUp();
        c.make (settingsFile());
        struct stat original {};
        // lstat does not follow a link, so the entry checked is the one the case made, even if it
        // is a symlink or something other than a file.
        ASSERT_EQ (::lstat (settingsFile().getFullPathName().toRawUTF8(), &original), 0);
        // Bytes are read only from a regular file, because reading a FIFO or a device could block
        // or never finish.
        const auto originalBytes = S_ISREG (original.st_mode) ? bytesIn (settingsFile()) : std::string();

        auto settings = readWithoutHanging();
        EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::refused);
        // A refused file leaves no values at all, not even the ones that parsed before the
        // problem.
        EXPECT_EQ (settings->getAllProperties().size(), 0) << "nothing of a refused file is kept";
        EXPECT_EQ (settings->report(), "the settings file \"" + settingsFile().getFullPathName() + "\" was not read (" + c.reason
                                           + "): starting with the default settings; the file is kept as \""
                                           + keptAside().getFullPathName() + "\"");
        // The report holds no CR or LF, so even a reason taken from the file stays one line.
        EXPECT_FALSE (settings->report().containsAnyOf ("\r\n"));

        // Kept aside as it was: the same entry, moved, not copied.
        struct stat aside {};
        ASSERT_EQ (::lstat (keptAside().getFullPathName().toRawUTF8(), &aside), 0);
        // Same inode and mode show the entry was renamed, not copied and rewritten.
        EXPECT_EQ (aside.st_ino, original.st_ino);
        EXPECT_EQ (aside.st_mode, original.st_mode);

        if (S_ISREG (original.st_mode))
        {
            EXPECT_EQ (bytesIn (keptAside()), originalBytes);
        }

        // The application's own settings are saved again, in a file that reads back.
        settings->setValue ("windowX", 10);
        // After a refusal the settings can still be saved, to a new file at the original path.
        ASSERT_TRUE (settings->save());
        const auto saved = valuesIn (settingsFile());
        ASSERT_TRUE (saved.has_value());
        EXPECT_EQ ((*saved)["windowX"], "10");
    }
}

TEST_F (StandaloneSettingsTest, a_refused_file_is_left_alone_and_not_saved_over_when_an_earlier_one_is_kept_aside)
{
    // A kept-aside file already exists, so moving the new bad file there would overwrite the
    // earlier one.
    ASSERT_TRUE (keptAside().replaceWithText ("the earlier one"));
    ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE"));

    {
        auto settings = readWithoutHanging();
        EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::refused);
        EXPECT_TRUE (settings->report().endsWith ("so it is left as it is and the settings are not saved")) << settings->report();
        settings->setValue ("windowX", 10);
        // While the bad file stays at its path, the save is refused, so the bad file is not
        // written over.
        EXPECT_FALSE (settings->save());
    }

    EXPECT_EQ (settingsFile().loadFileAsString(), "<PROPERTIES><VALUE");
    EXPECT_EQ (keptAside().loadFileAsString(), "the earlier one");
}

TEST_F (StandaloneSettingsTest, a_missing_file_is_the_defaults_in_silence_and_is_written_at_the_first_save)
{
    // The config folder does not exist yet, and save has to create it.
    const auto nested = folder.getChildFile ("config/Vorn2.settings");
    StandaloneSettings settings (nested, -1);
    EXPECT_EQ (settings.outcome(), StandaloneSettings::Outcome::missing);
    // A missing file is normal at first start, so nothing is reported.
    EXPECT_TRUE (settings.report().isEmpty());

    settings.setValue ("shouldMuteInput", false);
    ASSERT_TRUE (settings.save());
    const auto saved = valuesIn (nested);
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ ((*saved)["shouldMuteInput"], "0");
}

TEST_F (StandaloneSettingsTest, a_value_that_could_not_be_read_back_is_left_out_of_what_is_saved)
{
    StandaloneSettings settings (settingsFile(), -1);
    // Each of the first three values would fail the check on reading back, so each is dropped.
    settings.setValue ("lastStateFile", "/tmp/a\x01" "b.state");   // XML cannot hold this character
    settings.setValue ("filterState", "17.garbage");
    settings.setValue ("audioSetup", "<DEVICESETUP");
    // windowX is kept even though it is not a number: its XML special characters are escaped on
    // save and come back unchanged.
    settings.setValue ("windowX", "<not a number & \"quoted\">");
    ASSERT_TRUE (settings.save());

    const auto saved = valuesIn (settingsFile());
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->getAllKeys(), juce::StringArray ("windowX"));
    EXPECT_EQ ((*saved)["windowX"], "<not a number & \"quoted\">");
}

TEST_F (StandaloneSettingsTest, a_file_that_cannot_be_read_is_left_alone_and_never_written)
{
    // The superuser ignores file permissions, so chmod 0 would not make the file unreadable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";

    ASSERT_TRUE (settingsFile().replaceWithText (goodFile (stateWithPresetName (1))));
    const auto before = bytesIn (settingsFile());
    // Mode 0 takes away every permission, so the reader cannot open the file.
    ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0), 0);

    {
        auto settings = readWithoutHanging();
        EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::unreadable);
        EXPECT_TRUE (settings->report().contains ("cannot be read")) << settings->report();
        settings->setValue ("windowX", 10);
        EXPECT_FALSE (settings->save());
    }

    // Read permission is given back before the bytes are compared, and it also lets TearDown
    // delete the folder.
    ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (bytesIn (settingsFile()), before);
    // An unreadable file is neither moved aside nor saved over.
    EXPECT_FALSE (keptAside().exists());
}
} // namespace
