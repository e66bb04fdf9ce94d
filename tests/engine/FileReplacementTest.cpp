// The one way files are replaced (presets, the window's settings): planted links and FIFOs at the
// target and at the temporary names a save tries first are neither followed nor opened.
#include "FileReplacement.h"
#include "PlantedEntries.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <stdexcept>

using namespace vorn2::test;
using Kind = PlantedEntries::Kind;

namespace
{
// Each test gets a fresh folder under the system temporary directory, with "folder" for
// replacements and "outside" as the place planted links point; the destructor removes the whole
// tree.
class FileReplacementTest : public testing::Test
{
protected:
    FileReplacementTest()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn2-replace-XXXXXX").getFullPathName().toStdString();
        // mkdtemp fills in the trailing XXXXXX in place and creates the folder, so the path is
        // read back from pattern afterwards.
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a temporary folder");
        base = pattern;
        ::mkdir ((base + "/folder").c_str(), 0755);
        ::mkdir ((base + "/outside").c_str(), 0755);
        // replace takes the folder as this open descriptor plus a name.
        folderFd = raw::Fd (::open ((base + "/folder").c_str(), raw::folderFlags));
    }

    ~FileReplacementTest() override { raw::removeTree (base); }

    std::string base;
    raw::Fd folderFd;
};

// One scenario: a label for the trace and the entries planted before the replace.
struct PlantCase
{
    const char* what;
    std::vector<PlantedEntries::Plant> plants;
};
} // namespace

TEST_F (FileReplacementTest, PlantedLinksAndFifosAreNeitherFollowedNorOpened)
{
    // ".stem.tmp" is the first name tried; the target is "target".
    const PlantCase cases[] = {
        { "nothing planted", {} },
        { "an old file at the target", { { "target", Kind::file } } },
        { "a link at the target", { { "target", Kind::linkToBait } } },
        { "a dangling link at the target", { { "target", Kind::linkToNewFileOutside } } },
        { "a FIFO at the target", { { "target", Kind::fifo } } },
        { "a link at the first temporary name", { { ".stem.tmp", Kind::linkToBait } } },
        { "a dangling link at the first temporary name", { { ".stem.tmp", Kind::linkToNewFileOutside } } },
        { "a FIFO at the first temporary name", { { ".stem.tmp", Kind::fifo } } },
        { "someone else's file at the first temporary name", { { ".stem.tmp", Kind::file } } },
        { "a folder at the first temporary name", { { ".stem.tmp", Kind::folder } } },
        { "all at once", { { "target", Kind::linkToBait }, { ".stem.tmp", Kind::fifo }, { "target.tmp", Kind::linkToNewFileOutside },
                           { ".target.tmp", Kind::fifo }, { "target~", Kind::linkToBait } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Fresh descriptors: a listing moves the position that all copies of a descriptor share.
        for (const auto* folder : { "/folder", "/outside" })
            raw::emptyFolder (raw::Fd (::open ((base + folder).c_str(), raw::folderFlags)).get());

        // Both folders were just emptied, so each case starts only with its own plants.
        PlantedEntries planted (base + "/folder", base + "/outside");
        planted.plant (c.plants);

        // The content names the case, so a target left over from an earlier case cannot pass the
        // check.
        const std::string content = std::string ("new content for ") + c.what;
        // A FIFO opened for writing blocks until a reader appears, so the call runs under
        // runWithoutBlocking and must also return true.
        EXPECT_TRUE (planted.runWithoutBlocking ([&] { return FileReplacement::replace (folderFd.get(), "target", content.data(), content.size(), ".stem"); }));
        planted.check ("target", content);
    }
}

TEST_F (FileReplacementTest, WhatCannotBeReplacedIsLeftAsItWasWithNoTemporaryFileLeft)
{
    const auto replace = [this] (const std::string& name) { return FileReplacement::replace (folderFd.get(), name, "x", 1, ".stem"); };

    {
        SCOPED_TRACE ("a folder at the target");
        PlantedEntries planted (base + "/folder", base + "/outside");
        planted.plant ({ { "target", Kind::folder } });
        // A folder cannot be replaced by a file, so replace returns false.
        EXPECT_FALSE (replace ("target"));
        planted.checkUntouched ("");
    }

    // None of these is one plain entry name: empty, the folder itself, its parent, a nested path,
    // and a path that climbs out to the bait.
    for (const char* name : { "", ".", "..", "a/b", "../outside/bait" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (replace (name));
    }

    // -1 is not an open descriptor, so replace must return false.
    EXPECT_FALSE (FileReplacement::replace (-1, "target", "x", 1, ".stem"));
    // A stem that climbs out of the folder is refused as well.
    EXPECT_FALSE (FileReplacement::replace (folderFd.get(), "target", "x", 1, "../stem"));
    // After all the refused calls, the bait outside still holds its original text.
    EXPECT_EQ (PlantedEntries::readAll (base + "/outside/bait"), "bait: never to be written");
}
