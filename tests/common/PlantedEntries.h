// Entries that someone else with write access to a folder could plant where a file is about to be
// replaced: links (to a file outside, and dangling ones that would make a file outside) and FIFOs
// (which block a writer that opens them), at the target's name and at the names a save would try
// first. `check` shows what a replacement must leave: the target a regular file with the new content,
// everything outside untouched, every planted entry other than the target as it was, and nothing else
// left in the folder.
#pragma once

#include "RawFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn2::test
{
class PlantedEntries
{
public:
    enum class Kind { linkToBait, linkToNewFileOutside, fifo, file, folder };

    struct Plant
    {
        std::string name;
        Kind kind;
    };

    /** `folder` is where the file is replaced, `outside` a folder beside it that must stay as it is. */
    PlantedEntries (std::string folderPath, std::string outsidePath) : folder (std::move (folderPath)), outside (std::move (outsidePath))
    {
        EXPECT_TRUE (raw::writeFile (outside, "bait", baitText));
        ::stat ((outside + "/bait").c_str(), &baitBefore);
    }

    void plant (const std::vector<Plant>& plants)
    {
        for (const auto& p : plants)
        {
            const auto path = folder + "/" + p.name;
            switch (p.kind)
            {
                case Kind::linkToBait: ASSERT_EQ (::symlink ((outside + "/bait").c_str(), path.c_str()), 0); break;
                case Kind::linkToNewFileOutside: ASSERT_EQ (::symlink ((outside + "/made").c_str(), path.c_str()), 0); break;
                case Kind::fifo: ASSERT_EQ (::mkfifo (path.c_str(), 0666), 0); break;
                case Kind::file: ASSERT_TRUE (raw::writeFile (folder, p.name, "someone else's")); break;
                case Kind::folder: ASSERT_EQ (::mkdir (path.c_str(), 0755), 0); break;
            }
            planted.push_back (p);
        }
    }

    /** Runs `save` and fails (instead of hanging) where it blocks on a planted FIFO: after a while
        every FIFO is opened for reading and drained, which lets a blocked writer go on. */
    bool runWithoutBlocking (const std::function<bool()>& save)
    {
        auto result = std::async (std::launch::async, save);

        if (result.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the save blocked";

            std::vector<raw::Fd> readers;
            for (const auto& p : planted)
                if (p.kind == Kind::fifo)
                    readers.emplace_back (::open ((folder + "/" + p.name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));

            while (result.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
                for (const auto& reader : readers)
                {
                    char buffer[4096];
                    while (reader.isOpen() && ::read (reader.get(), buffer, sizeof (buffer)) > 0) {}
                }
        }

        return result.get();
    }

    /** After a save that succeeded: `target` is a regular file holding `content`. */
    void check (const std::string& target, const std::string& content) const
    {
        struct stat info {};
        ASSERT_EQ (::lstat ((folder + "/" + target).c_str(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode)) << "the target is not a regular file";
        EXPECT_EQ (readAll (folder + "/" + target), content);
        checkUntouched (target);
    }

    /** Everything planted (but `replaced`), and everything outside, is as it was, and the folder holds
        nothing else but `replaced`. */
    void checkUntouched (const std::string& replaced) const
    {
        struct stat baitNow {};
        ASSERT_EQ (::stat ((outside + "/bait").c_str(), &baitNow), 0);
        EXPECT_EQ (readAll (outside + "/bait"), baitText) << "a link was followed";
        EXPECT_EQ (baitNow.st_mtim.tv_nsec, baitBefore.st_mtim.tv_nsec);
        EXPECT_EQ (baitNow.st_mtim.tv_sec, baitBefore.st_mtim.tv_sec);
        EXPECT_NE (::access ((outside + "/made").c_str(), F_OK), 0) << "a dangling link was followed";

        std::set<std::string> expected;
        if (! replaced.empty())
            expected.insert (replaced);

        for (const auto& p : planted)
        {
            if (p.name == replaced)
                continue;

            expected.insert (p.name);
            const auto path = folder + "/" + p.name;
            struct stat info {};
            ASSERT_EQ (::lstat (path.c_str(), &info), 0) << p.name;

            switch (p.kind)
            {
                case Kind::linkToBait:
                case Kind::linkToNewFileOutside: EXPECT_TRUE (S_ISLNK (info.st_mode)) << p.name; break;
                case Kind::fifo: EXPECT_TRUE (S_ISFIFO (info.st_mode)) << p.name; break;
                case Kind::file: EXPECT_EQ (readAll (path), "someone else's") << p.name; break;
                case Kind::folder: EXPECT_TRUE (S_ISDIR (info.st_mode)) << p.name; break;
            }
        }

        const raw::Fd folderFd (::open (folder.c_str(), raw::folderFlags));
        const auto names = raw::namesIn (folderFd.get());
        EXPECT_EQ (std::set<std::string> (names.begin(), names.end()), expected) << "a temporary file was left behind";
    }

    static std::string readAll (const std::string& path)
    {
        std::string content;
        if (const raw::Fd file (::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)); file.isOpen())
        {
            char buffer[4096];
            for (ssize_t got; (got = ::read (file.get(), buffer, sizeof (buffer))) > 0;)
                content.append (buffer, (size_t) got);
        }
        return content;
    }

private:
    static constexpr const char* baitText = "bait: never to be written";

    std::string folder, outside;
    struct stat baitBefore {};
    std::vector<Plant> planted;
};
} // namespace vorn2::test
