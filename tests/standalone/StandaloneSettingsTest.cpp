// The standalone application's settings file: read once and checked before the framework sees any of it;
// a file refused leaves the defaults, is kept aside whole and is said so; what is saved reads back.
#include "StandaloneSettings.h"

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

std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

/** The processor's state with its preset name `length` characters long. */
juce::MemoryBlock stateWithPresetName (size_t length)
{
    auto processor = makeProcessor();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    xml->setAttribute ("presetName", juce::String::repeatedString ("n", (int) length));
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

/** The longest preset name whose state the processor takes again, as its own saves count it. */
size_t longestPresetName()
{
    auto processor = makeProcessor();
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    xml->setAttribute ("presetName", "");
    juce::MemoryOutputStream indented;
    xml->writeTo (indented, juce::XmlElement::TextFormat());
    return OutsideXml::maxTextBytes - indented.getDataSize();
}

// A device set-up as the framework's device manager writes it.
const juce::String deviceSetup = "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"Auto-connect ON\" "
                                 "audioInputDeviceName=\"Auto-connect ON\" audioDeviceRate=\"48000.0\" "
                                 "audioDeviceBufferSize=\"256\"><MIDIINPUT identifier=\"in &amp; &#233;\"/></DEVICESETUP>";

juce::String settingsText (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

juce::String value (const juce::String& name, const juce::String& val)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + val + "\"/>\n";
}

/** A settings file as the framework's own properties file writes one, with the device set-up and a
    state. */
juce::String goodFile (const juce::MemoryBlock& state)
{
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
    const auto content = contentOf (file);
    return content.isEmpty() ? std::string() : std::string (static_cast<const char*> (content.getData()), content.getSize());
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

class StandaloneSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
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
        auto reading = std::async (std::launch::async, [this] { return std::make_unique<StandaloneSettings> (settingsFile(), -1); });

        if (reading.wait_for (10s) != std::future_status::ready)
        {
            ADD_FAILURE() << "reading the settings file blocks";
            std::terminate();   // the thread cannot be stopped
        }

        return reading.get();
    }

    /** The values of a saved settings file, read through the same check as at start. */
    static std::optional<juce::StringPairArray> valuesIn (const juce::File& file)
    {
        const auto content = OutsideXml::readSmallRegularFile (file, StandaloneSettings::maxFileBytes);

        if (! content.has_value())
            return std::nullopt;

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
    EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::read);
    EXPECT_TRUE (settings->report().isEmpty()) << settings->report();

    // What the framework's holder reads: the device set-up as XML, the state, the plain values.
    const auto setup = settings->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setup->getIntAttribute ("audioDeviceBufferSize"), 256);
    ASSERT_NE (setup->getChildByName ("MIDIINPUT"), nullptr);
    EXPECT_EQ (setup->getChildByName ("MIDIINPUT")->getStringAttribute ("identifier"), juce::CharPointer_UTF8 ("in & \xc3\xa9"));

    juce::MemoryBlock restored;
    ASSERT_TRUE (restored.fromBase64Encoding (settings->getValue ("filterState")));
    EXPECT_EQ (restored, state);
    EXPECT_FALSE (settings->getBoolValue ("shouldMuteInput", true));
    EXPECT_EQ (settings->getIntValue ("windowX"), 120);
    EXPECT_EQ (settings->getValue ("lastStateFile"), juce::CharPointer_UTF8 ("/home/someone/a <b> & \xc3\xa9.state"));

    // Saved (as the framework's holder changes a value at quit), it reads back to the same values.
    const auto before = settings->getAllProperties();
    settings->setValue ("windowX", 121);
    ASSERT_TRUE (settings->save());
    const auto saved = valuesIn (settingsFile());
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->size(), before.size());

    for (const auto& key : before.getAllKeys())
        EXPECT_EQ ((*saved)[key], key == "windowX" ? juce::String ("121") : before[key]) << key;

    // And the framework's own reader finds the device set-up as an element, as it wrote it.
    juce::PropertiesFile::Options options;
    juce::PropertiesFile framework (settingsFile(), options);
    EXPECT_EQ (framework.getXmlValue ("audioSetup")->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (framework.getValue ("filterState"), before["filterState"]);
    EXPECT_FALSE (keptAside().exists());
}

TEST_F (StandaloneSettingsTest, the_largest_state_the_processor_takes_reads_and_saves_back)
{
    const auto state = stateWithPresetName (longestPresetName());
    ASSERT_GT (state.getSize() + 1024, OutsideXml::maxTextBytes) << "within a few lines of the reader's limit";
    ASSERT_LE (state.getSize(), vorn2::plugins::largestStateBytes());

    {
        auto processor = makeProcessor();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock taken;
        processor->getStateInformation (taken);
        ASSERT_EQ (taken, state) << "the processor does not take the largest state";
    }

    ASSERT_TRUE (settingsFile().replaceWithText (goodFile (state)));
    auto settings = readWithoutHanging();
    ASSERT_EQ (settings->outcome(), StandaloneSettings::Outcome::read) << settings->report();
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

    auto deep = juce::String ("<DEVICESETUP>");
    for (int i = 0; i < 20; ++i)
        deep << "<a>";
    for (int i = 0; i < 20; ++i)
        deep << "</a>";
    deep << "</DEVICESETUP>";

    const auto huge = bytesOf (settingsText (value ("windowX", juce::String::repeatedString ("1", (int) StandaloneSettings::maxFileBytes))));
    const char badUtf8[] = "<PROPERTIES><VALUE name=\"windowX\" val=\"\xc3\x28\xff\"/></PROPERTIES>";

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        const char* reason;
    };

    const auto withText = [] (const juce::String& text) { return [text] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (text)); }; };
    const auto withBytes = [] (const juce::MemoryBlock& bytes)
    {
        return [bytes] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize())); };
    };

    const Case cases[] {
        { "link to a good file", [&] (const juce::File& f)
          {
              const auto target = folder.getChildFile ("elsewhere.settings");
              ASSERT_TRUE (target.replaceWithText (good));
              ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
          }, "it is a symbolic link" },
        { "FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, "it is not a regular file" },
        { "folder", [] (const juce::File& f)
          {
              ASSERT_TRUE (f.createDirectory());
              ASSERT_TRUE (f.getChildFile ("inside").replaceWithText ("kept"));
          }, "it is a folder" },
        { "larger than the limit", withBytes (huge), "it is larger than 2097152 bytes" },
        { "empty", withText (""), "it is empty" },
        { "truncated XML", withText (good.substring (0, good.length() / 2)), "it is not well-formed XML within the reader's limits" },
        { "bad UTF-8", withBytes (juce::MemoryBlock (badUtf8, sizeof (badUtf8) - 1)), "it is not well-formed XML within the reader's limits" },
        { "deep nesting", withText (settingsText ("<VALUE name=\"audioSetup\">" + deep + "</VALUE>")),
          "it is not well-formed XML within the reader's limits" },
        { "an entity declaration", withText ("<!DOCTYPE PROPERTIES [<!ENTITY a \"aaaaaaaaaa\">]><PROPERTIES>"
                                             + value ("windowX", "&a;&a;") + "</PROPERTIES>"),
          "it is not well-formed XML within the reader's limits" },
        { "a giant attribute in the state", withText (settingsText (value ("filterState", juce::String::repeatedString ("A", 1500000)))),
          "its saved state is damaged" },
        { "a state that names a huge length", withText (settingsText (value ("filterState", "4294967295.ABCD"))), "its saved state is damaged" },
        { "the device set-up as text", withText (settingsText (value ("audioSetup", "&lt;DEVICESETUP deviceType=&quot;x"))),
          "its audio settings are text, not an element" },
        { "a non-ASCII name in the device set-up", withText (settingsText (juce::CharPointer_UTF8 ("<VALUE name=\"audioSetup\"><DEVICESETUP audio\xc5\x9a=\"1\"/></VALUE>"))),
          "its audio settings hold names the framework does not read" },
        { "a value holding an element", withText (settingsText ("<VALUE name=\"windowX\"><a/></VALUE>")), "one of its values is an element" },
        { "another root", withText ("<Vorn2 presetName=\"x\"/>"), "it is not a settings file" },
        { "a relative last state file", withText (settingsText (value ("lastStateFile", "relative/a.state"))),
          "its last state file is not an absolute path" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TearDown();
        SetUp();
        c.make (settingsFile());
        struct stat original {};
        ASSERT_EQ (::lstat (settingsFile().getFullPathName().toRawUTF8(), &original), 0);
        const auto originalBytes = S_ISREG (original.st_mode) ? bytesIn (settingsFile()) : std::string();

        auto settings = readWithoutHanging();
        EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::refused);
        EXPECT_EQ (settings->getAllProperties().size(), 0) << "nothing of a refused file is kept";
        EXPECT_EQ (settings->report(), "the settings file \"" + settingsFile().getFullPathName() + "\" was not read (" + c.reason
                                           + "): starting with the default settings; the file is kept as \""
                                           + keptAside().getFullPathName() + "\"");
        EXPECT_FALSE (settings->report().containsAnyOf ("\r\n"));

        // Kept aside as it was: the same entry, moved, not copied.
        struct stat aside {};
        ASSERT_EQ (::lstat (keptAside().getFullPathName().toRawUTF8(), &aside), 0);
        EXPECT_EQ (aside.st_ino, original.st_ino);
        EXPECT_EQ (aside.st_mode, original.st_mode);

        if (S_ISREG (original.st_mode))
            EXPECT_EQ (bytesIn (keptAside()), originalBytes);

        // The application's own settings are saved again, in a file that reads back.
        settings->setValue ("windowX", 10);
        ASSERT_TRUE (settings->save());
        const auto saved = valuesIn (settingsFile());
        ASSERT_TRUE (saved.has_value());
        EXPECT_EQ ((*saved)["windowX"], "10");
    }
}

TEST_F (StandaloneSettingsTest, a_refused_file_is_left_alone_and_not_saved_over_when_an_earlier_one_is_kept_aside)
{
    ASSERT_TRUE (keptAside().replaceWithText ("the earlier one"));
    ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE"));

    {
        auto settings = readWithoutHanging();
        EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::refused);
        EXPECT_TRUE (settings->report().endsWith ("so it is left as it is and the settings are not saved")) << settings->report();
        settings->setValue ("windowX", 10);
        EXPECT_FALSE (settings->save());
    }

    EXPECT_EQ (settingsFile().loadFileAsString(), "<PROPERTIES><VALUE");
    EXPECT_EQ (keptAside().loadFileAsString(), "the earlier one");
}

TEST_F (StandaloneSettingsTest, a_missing_file_is_the_defaults_in_silence_and_is_written_at_the_first_save)
{
    const auto nested = folder.getChildFile ("config/Vorn2.settings");
    StandaloneSettings settings (nested, -1);
    EXPECT_EQ (settings.outcome(), StandaloneSettings::Outcome::missing);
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
    settings.setValue ("lastStateFile", "/tmp/a\x01" "b.state");   // XML cannot hold this character
    settings.setValue ("filterState", "17.garbage");
    settings.setValue ("audioSetup", "<DEVICESETUP");
    settings.setValue ("windowX", "<not a number & \"quoted\">");
    ASSERT_TRUE (settings.save());

    const auto saved = valuesIn (settingsFile());
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->getAllKeys(), juce::StringArray ("windowX"));
    EXPECT_EQ ((*saved)["windowX"], "<not a number & \"quoted\">");
}

TEST_F (StandaloneSettingsTest, a_file_that_cannot_be_read_is_left_alone_and_never_written)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";

    ASSERT_TRUE (settingsFile().replaceWithText (goodFile (stateWithPresetName (1))));
    ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0), 0);

    {
        auto settings = readWithoutHanging();
        EXPECT_EQ (settings->outcome(), StandaloneSettings::Outcome::unreadable);
        EXPECT_TRUE (settings->report().contains ("cannot be read")) << settings->report();
        settings->setValue ("windowX", 10);
        EXPECT_FALSE (settings->save());
    }

    ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (settingsFile().loadFileAsString(), goodFile (stateWithPresetName (1)));
    EXPECT_FALSE (keptAside().exists());
}
} // namespace
