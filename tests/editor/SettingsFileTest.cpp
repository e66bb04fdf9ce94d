// The settings file is outside data: what the framework's own XML parser or number reader would hang
// or crash on never reaches them.
#include "EditorTestSupport.h"

#include "OutsideXml.h"

#include <functional>

#include <sys/stat.h>

using namespace vorn2::test;

namespace
{
class SettingsFile : public EditorTestBase
{
protected:
    void writeSettings (const juce::String& text)
    {
        ASSERT_TRUE (settingsFolder.createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }
};

struct RefusedSettings
{
    const char* what;
    std::function<void()> write;
};
} // namespace

TEST_F (SettingsFile, OneTheReaderRefusesGivesTheDefaultScaleAndIsReplacedAtTheNextSave)
{
    const auto text = [this] (juce::String content) { return [this, content] { writeSettings (content); }; };
    const RefusedSettings cases[] = {
        { "a processing instruction followed by text",
          text ("<PROPERTIES><?pi?>x<VALUE name=\"sizeRatio\" val=\"1.5\"/></PROPERTIES>") },
        { "a value that the framework's save would parse as XML",
          text ("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1.5\"/><VALUE name=\"x\" val=\"&lt;a&gt;&lt;?pi?&gt;x&lt;/a&gt;\"/></PROPERTIES>") },
        { "a value held as XML", text ("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1.5\"><a/></VALUE></PROPERTIES>") },
        { "nesting 40000 deep", text (juce::String::repeatedString ("<a>", 40000) + juce::String::repeatedString ("</a>", 40000)) },
        { "an external DTD", text ("<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES/>") },
        { "another root", text ("<Other><VALUE name=\"sizeRatio\" val=\"1.5\"/></Other>") },
        { "a FIFO", [this] {
              ASSERT_TRUE (settingsFolder.createDirectory());
              ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
          } },
        { "a link to a device", [this] {
              ASSERT_TRUE (settingsFolder.createDirectory());
              ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (settingsFile(), false));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settingsFolder.deleteRecursively();
        c.write();

        auto& window = openEditor();
        EXPECT_EQ (window.getWidth(), 300);
        EXPECT_EQ (window.getHeight(), 640);
        closeEditor();

        EXPECT_FALSE (settingsFile().isSymbolicLink());
        EXPECT_TRUE (OutsideXml::readTreeFromFile (settingsFile()).hasType ("PROPERTIES"));
        ASSERT_TRUE (storedSizeRatio().has_value());
        EXPECT_EQ ((float) storedSizeRatio()->getDoubleValue(), 300.0f / 401.0f);
    }
}

TEST_F (SettingsFile, TheScaleIsReadAsAStrictNumber)
{
    const std::pair<const char*, int> cases[] = {
        { "1.5", 601 },
        { " 1.5 ", 601 },
        { "1e99999999999999999999", 300 },
        { "1e-99999999999", 300 },
        { "1.5e0x", 300 },
        { "0x1p0", 300 },
        { "nan", 300 },
    };

    for (const auto& [stored, width] : cases)
    {
        settingsFolder.deleteRecursively();
        writeSizeRatio (stored);
        EXPECT_EQ (openEditor().getWidth(), width) << stored;
        closeEditor();
    }
}
