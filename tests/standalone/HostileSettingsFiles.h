#pragma once
// What the settings reader's own tests and the application's tests both make: processor states up to
// the largest one the processor takes, and the settings files the application refuses, each with the
// reason its one line gives.
#include "OutsideXml.h"
#include "StandaloneSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vorn2::test::standalone
{
/** The processor's state with its preset name `length` characters long. */
inline juce::MemoryBlock stateWithPresetName (size_t length)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    xml->setAttribute ("presetName", juce::String::repeatedString ("n", (int) length));
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

/** The longest preset name whose state the processor takes again, as its own saves count it. */
inline size_t longestPresetName()
{
    const auto state = stateWithPresetName (0);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryOutputStream indented;
    xml->writeTo (indented, juce::XmlElement::TextFormat());
    return OutsideXml::maxTextBytes - indented.getDataSize();
}

/** A settings file's text around `values` (VALUE elements), as the framework's properties file writes it. */
inline juce::String settingsText (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

/** One VALUE element of a settings file; `val` is written as it is (escaped already). */
inline juce::String value (const juce::String& name, const juce::String& val)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + val + "\"/>\n";
}

struct HostileSettingsFile
{
    const char* name;
    std::function<void (const juce::File&)> make;   // makes it at the settings file's place
    const char* reason;                              // in the words of the application's one line
};

/** Every kind of settings file the application refuses. `good` is the text of a file it takes, which
    some of them start from. */
inline std::vector<HostileSettingsFile> hostileSettingsFiles (const juce::String& good)
{
    auto deep = juce::String ("<DEVICESETUP>");
    for (int i = 0; i < 20; ++i)
        deep << "<a>";
    for (int i = 0; i < 20; ++i)
        deep << "</a>";
    deep << "</DEVICESETUP>";

    const auto withText = [] (const juce::String& text) { return [text] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (text)); }; };
    const auto withBytes = [] (const juce::MemoryBlock& bytes)
    {
        return [bytes] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize())); };
    };
    const auto huge = settingsText (value ("windowX", juce::String::repeatedString ("1", (int) StandaloneSettings::maxFileBytes)));
    const char badUtf8[] = "<PROPERTIES><VALUE name=\"windowX\" val=\"\xc3\x28\xff\"/></PROPERTIES>";

    return {
        { "link to a good file", [good] (const juce::File& f)
          {
              const auto target = f.getSiblingFile ("elsewhere.settings");
              ASSERT_TRUE (target.replaceWithText (good));
              ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
          }, "it is a symbolic link" },
        { "FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, "it is not a regular file" },
        { "folder", [] (const juce::File& f)
          {
              ASSERT_TRUE (f.createDirectory());
              ASSERT_TRUE (f.getChildFile ("inside").replaceWithText ("kept"));
          }, "it is a folder" },
        { "larger than the limit", withBytes (juce::MemoryBlock (huge.toRawUTF8(), huge.getNumBytesAsUTF8())), "it is larger than 2097152 bytes" },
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
}
} // namespace vorn2::test::standalone
