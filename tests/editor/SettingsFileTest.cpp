// The settings file is outside data: what the framework's own XML parser or number reader would hang
// or crash on never reaches them.
#include "EditorTestSupport.h"

#include "OutsideXml.h"
#include "PlantedEntries.h"
#include "WindowSettings.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn2::test;

namespace
{
class SettingsFile : public EditorTestBase
{
protected:
    // An ASSERT failure inside this helper ends only the helper, not the test that called it, so
    // each case still goes on to open the editor.
    void writeSettings (const juce::String& text)
    {
        ASSERT_TRUE (settingsFolder.createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }
};

// One way of putting an unusable settings file in place: a label for the trace and the action that
// creates it.
struct RefusedSettings
{
    const char* what;
    std::function<void()> write;
};
} // namespace

TEST_F (SettingsFile, OneTheReaderRefusesGivesTheDefaultScaleAndIsReplacedAtTheNextSave)
{
    // Turns a settings text into a writer that holds its own copy of the text, so every case can
    // be run later from the table.
    const auto text = [this] (juce::String content) { return [this, content] { writeSettings (content); }; };
    const RefusedSettings cases[] = {
        { "a processing instruction followed by text",
          text ("<PROPERTIES><?pi?>x<VALUE name=\"sizeRatio\" val=\"1.5\"/></PROPERTIES>") },
        { "a value that looks like XML",
          text ("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1.5\"/><VALUE name=\"x\" val=\"&lt;a&gt;&lt;?pi?&gt;x&lt;/a&gt;\"/></PROPERTIES>") },
        { "a value held as XML", text ("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1.5\"><a/></VALUE></PROPERTIES>") },
        { "nesting 40000 deep", text (juce::String::repeatedString ("<a>", 40000) + juce::String::repeatedString ("</a>", 40000)) },
        { "an external DTD", text ("<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES/>") },
        { "another root", text ("<Other><VALUE name=\"sizeRatio\" val=\"1.5\"/></Other>") },
        { "a FIFO", [this] {
              ASSERT_TRUE (settingsFolder.createDirectory());
              // A named pipe at the settings path: opening it for reading would wait for a writer
              // that never comes.
              ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
          } },
        { "a link to a device", [this] {
              ASSERT_TRUE (settingsFolder.createDirectory());
              // A symbolic link to a device that yields zero bytes without end, so reading it
              // through would never finish.
              ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (settingsFile(), false));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty settings folder, so nothing carries over from the case
        // before.
        settingsFolder.deleteRecursively();
        c.write();

        auto& window = openEditor();
        // 300 by 640 is the size used when no scale is taken from the file.
        EXPECT_EQ (window.getWidth(), 300);
        EXPECT_EQ (window.getHeight(), 640);
        closeEditor();

        // The save afterwards put a regular file at the path rather than writing through the link.
        EXPECT_FALSE (settingsFile().isSymbolicLink());
        // Read back with the project's own reader, so the check does not rely on the framework's
        // parser.
        EXPECT_TRUE (OutsideXml::readTreeFromFile (settingsFile()).hasType ("PROPERTIES"));
        ASSERT_TRUE (storedSizeRatio().has_value());
        // The scale stored on close is the width over the 401 base width, so the default width of
        // 300 gives 300 / 401.
        EXPECT_EQ ((float) storedSizeRatio()->getDoubleValue(), 300.0f / 401.0f);
    }
}

TEST_F (SettingsFile, TheScaleIsReadAsAStrictNumber)
{
    // Only a plain decimal, with surrounding spaces allowed, is taken: 1.5 of the 401 base gives
    // 601. An overflowing or underflowing exponent, trailing text, a hex float or nan all fall
    // back to the default width of 300.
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

namespace
{
/** The options of the window's settings, with the framework's saving left to the test. */
juce::PropertiesFile::Options settingsOptions()
{
    auto options = GuipluginAudioProcessorEditor::getSettingsOptions();
    // A negative delay turns off the framework's timed saving, so a file is written only when the
    // test calls a save.
    options.millisecondsBeforeSaving = -1;
    return options;
}

const char* const goodSettings = "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1.5\"/></PROPERTIES>";
// The framework's parser takes the entity and would read the scale 2.0 from this.
const char* const refusedSettings = "<!DOCTYPE PROPERTIES [<!ENTITY r \"2.0\">]>"
                                    "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"&r;\"/></PROPERTIES>";
} // namespace

// The file is read once and the values that passed the check are the values kept: with the file
// swapped all the while between one that passes and one that does not, an open sees the good values
// or none, never those of the refused text.
TEST_F (SettingsFile, WhatIsCheckedIsWhatIsApplied)
{
    // Two candidate files: one shared by all users, which is the one being swapped, and the user's
    // own.
    const auto allUsers = settingsFolder.getChildFile ("all/Vorn2.settings");
    const auto own = settingsFolder.getChildFile ("own/Vorn2.settings");
    ASSERT_TRUE (allUsers.getParentDirectory().createDirectory());
    // Each version is written to a sibling first and then moved over the shared file, so every
    // swap replaces the file whole and a read never meets a half-written text.
    const auto good = allUsers.getSiblingFile ("good"), refused = allUsers.getSiblingFile ("refused");

    std::atomic<bool> stop { false };
    std::thread swapper ([&]
    {
        while (! stop)
            for (const auto& [source, text] : { std::pair (good, goodSettings), std::pair (refused, refusedSettings) })
                if (source.replaceWithText (text))
                    source.moveFileTo (allUsers);
    });

    int goodOpens = 0;

    // 300 opens give the swapper many chances to change the file between two reads of one open.
    for (int i = 0; i < 300; ++i)
    {
        WindowSettings settings;
        const auto value = settings.open (allUsers, own, settingsOptions()).getValue ("sizeRatio");
        goodOpens += value == "1.5" ? 1 : 0;

        // An empty value is allowed, since a refused file yields nothing. Any other value than 1.5
        // could only have come from the refused text's entity.
        if (value != "1.5" && value.isNotEmpty())
        {
            ADD_FAILURE() << "open " << i << " read " << value;
            break;
        }
    }

    stop = true;
    swapper.join();
    // At least one open must have seen the good file, or the loop would prove nothing.
    EXPECT_GT (goodOpens, 0);
}

// The all-users folder may be writable by other users of the machine, who can plant entries at any
// name in it before a save.
TEST_F (SettingsFile, ASaveNeitherFollowsNorOpensWhatOthersPlantedInTheFolder)
{
    using Kind = PlantedEntries::Kind;
    // The name the save writes to first, before moving the result onto the target.
    const std::string target = "Vorn2.settings", firstTemporary = ".Vorn2.settings-save.tmp";
    const std::pair<const char*, std::vector<PlantedEntries::Plant>> cases[] = {
        { "a link at the file and a FIFO at the temporary name", { { target, Kind::linkToBait }, { firstTemporary, Kind::fifo } } },
        { "a FIFO at the file and a dangling link at the temporary name",
          { { target, Kind::fifo }, { firstTemporary, Kind::linkToNewFileOutside } } },
        { "a dangling link at the file and a link at the temporary name",
          { { target, Kind::linkToNewFileOutside }, { firstTemporary, Kind::linkToBait } } },
        // The names the framework's own temporary file would have tried.
        { "links and FIFOs at other likely names",
          { { target, Kind::linkToBait }, { "Vorn2_temp.settings", Kind::fifo }, { "Vorn2.settings.tmp", Kind::linkToNewFileOutside },
            { firstTemporary, Kind::linkToBait } } },
    };

    const auto options = settingsOptions();

    for (const auto& [what, plants] : cases)
    {
        SCOPED_TRACE (what);
        settingsFolder.deleteRecursively();
        const auto shared = settingsFolder.getChildFile ("shared"), outside = settingsFolder.getChildFile ("outside");
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_TRUE (outside.createDirectory());

        // Entries are planted in the shared folder. Their links point into a separate folder, so a
        // write through a link can be seen there.
        PlantedEntries planted (shared.getFullPathName().toStdString(), outside.getFullPathName().toStdString());
        planted.plant (plants);

        WindowSettings::File file (shared.getChildFile (target), options);
        file.setValue ("sizeRatio", 1.25);
        // With FIFOs planted, a save that opened one would hang. Here it must finish and report
        // success.
        EXPECT_TRUE (planted.runWithoutBlocking ([&file] { return file.save(); }));

        struct stat info {};
        // lstat does not follow links, so the next check applies to the entry at the path itself.
        ASSERT_EQ (::lstat (shared.getChildFile (target).getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode));
        const auto saved = OutsideXml::readTreeFromFile (shared.getChildFile (target));
        ASSERT_TRUE (saved.hasType ("PROPERTIES"));
        EXPECT_EQ (saved.getChildWithProperty ("name", "sizeRatio")["val"].toString(), "1.25");
        // Whatever was planted elsewhere, and the files its links lead to, must still be as they
        // were.
        planted.checkUntouched (target);
    }
}

// Run in a child process by the test below, as a user who is not root (root reads every file).
TEST (SettingsFileAsAnotherUser, DISABLED_LeavesWhatItCannotReadOrReplaceAndUsesTheOwnFile)
{
    // Set by the test further down, which starts this one in a child process.
    const char* folder = std::getenv ("VORN2_SETTINGS_TEST_FOLDER");
    ASSERT_NE (folder, nullptr);

    if (::geteuid() == 0)
    {
        const auto* nobody = ::getpwnam ("nobody");
        ASSERT_NE (nobody, nullptr);
        // Extra groups are dropped and the group is set before the user, since after setuid the
        // process may no longer change them.
        ASSERT_EQ (::setgroups (0, nullptr), 0);
        ASSERT_EQ (::setgid (nobody->pw_gid), 0);
        ASSERT_EQ (::setuid (nobody->pw_uid), 0);
    }

    for (const auto* situation : { "unreadable", "unreplaceable" })
    {
        SCOPED_TRACE (situation);
        const auto base = juce::File (folder).getChildFile (situation);
        WindowSettings settings;
        auto& opened = settings.open (base.getChildFile ("all/Vorn2.settings"), base.getChildFile ("own/Vorn2.settings"),
                                      settingsOptions());

        // Neither all-users file can be used, so the settings fall back to the user's own file.
        EXPECT_EQ (opened.getFile().getFullPathName(), base.getChildFile ("own/Vorn2.settings").getFullPathName());
        // Nothing was read from the all-users file, so no scale is known.
        EXPECT_EQ (opened.getValue ("sizeRatio"), "");
        opened.setValue ("sizeRatio", 1.25);
        EXPECT_TRUE (opened.saveIfNeeded());
    }
}

TEST_F (SettingsFile, AnAllUsersFileTheUserCannotReadOrReplaceIsLeftAloneAndTheOwnFileUsed)
{
    const bool root = ::geteuid() == 0;
    const auto* nobody = ::getpwnam ("nobody");

    // As root every file is readable, so the check only means something when the child can become
    // another user.
    if (root && nobody == nullptr)
        GTEST_SKIP() << "running as root, and there is no user 'nobody' to run the check as";

    const auto folder = freshFolder ("vorn2-settings-users");
    ASSERT_NE (folder, juce::File());
    // Lets the user the child runs as into the folder.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    // Without root there is nobody to hand files to, and the child runs as the same user, so this
    // is then a no-op.
    const auto giveAway = [&] (const juce::File& file)
    {
        return ! root || ::chown (file.getFullPathName().toRawUTF8(), nobody->pw_uid, nobody->pw_gid) == 0;
    };

    struct Situation
    {
        const char* name;
        const char* text;
        mode_t fileMode, folderMode;
        bool folderGivenAway;
    };

    // Unreadable: the user could replace it, but what it holds for others would be lost. Unreplaceable:
    // a file the check refuses in a folder the user cannot write.
    const Situation situations[] = { { "unreadable", goodSettings, 0000, 0755, true },
                                     { "unreplaceable", refusedSettings, 0644, 0555, false } };

    for (const auto& s : situations)
    {
        const auto base = folder.getChildFile (s.name);
        const auto all = base.getChildFile ("all/Vorn2.settings");
        ASSERT_TRUE (all.getParentDirectory().createDirectory() && base.getChildFile ("own").createDirectory());
        ASSERT_TRUE (all.replaceWithText (s.text));
        // The own folder must belong to the child's user so that its save there can succeed.
        ASSERT_TRUE (giveAway (base) && giveAway (base.getChildFile ("own")));
        ASSERT_TRUE (! s.folderGivenAway || giveAway (all.getParentDirectory()));
        ASSERT_EQ (::chmod (all.getFullPathName().toRawUTF8(), s.fileMode), 0);
        ASSERT_EQ (::chmod (all.getParentDirectory().getFullPathName().toRawUTF8(), s.folderMode), 0);
    }

    ::setenv ("VORN2_SETTINGS_TEST_FOLDER", folder.getFullPathName().toRawUTF8(), 1);
    // Runs the disabled test above, by name, in a child process, which reads the folder from the
    // environment variable.
    const auto run = runInChildProcess ("SettingsFileAsAnotherUser.DISABLED_LeavesWhatItCannotReadOrReplaceAndUsesTheOwnFile");
    ::unsetenv ("VORN2_SETTINGS_TEST_FOLDER");
    EXPECT_TRUE (run.passed) << run.output;

    for (const auto& s : situations)
    {
        SCOPED_TRACE (s.name);
        const auto base = folder.getChildFile (s.name);
        const auto all = base.getChildFile ("all/Vorn2.settings");
        ::chmod (all.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
        ::chmod (all.getFullPathName().toRawUTF8(), 0644);
        // Permissions were opened up again first, so the parent can read the all-users file and
        // later delete the folder.
        EXPECT_EQ (all.loadFileAsString(), s.text) << "the all-users file is left as it was";

        const auto own = OutsideXml::readTreeFromFile (base.getChildFile ("own/Vorn2.settings"));
        ASSERT_TRUE (own.hasType ("PROPERTIES"));
        // The value the child saved went to the own file.
        EXPECT_EQ (own.getChildWithProperty ("name", "sizeRatio")["val"].toString(), "1.25");
    }

    // Removes the folder made for this test and everything in it.
    folder.deleteRecursively();
}
