#include "PresetFolder.h"

#include "FileReplacement.h"
#include "OutsideXml.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<unsigned long long> foldersOpenedSoFar { 0 };

/** Opens the folder `name` in the open folder `folderFd` (never through a link), and counts it. */
int openFolderIn (int folderFd, const char* name) noexcept
{
    foldersOpenedSoFar.fetch_add (1, std::memory_order_relaxed);
    return ::openat (folderFd, name, folderFlags);
}

/** The identity of an open folder, so that each real folder is walked once at most. */
using FolderId = std::pair<dev_t, ino_t>;

std::optional<FolderId> idOf (int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat (fd, &info) != 0)
        return std::nullopt;
    return FolderId { info.st_dev, info.st_ino };
}

/** A name that stays in its folder: not empty, ".", ".." and without a separator or zero byte. */
bool isPlainName (const std::string& name)
{
    return ! name.empty() && name != "." && name != ".." && name.find_first_of (std::string ("/\0", 2)) == std::string::npos;
}

/** The non-empty parts of a link's text or a path, in order. */
std::vector<std::string> partsOf (const std::string& path)
{
    std::vector<std::string> parts;

    for (size_t start = 0; start <= path.size();)
    {
        const auto end = std::min (path.find ('/', start), path.size());

        if (end > start)
            parts.push_back (path.substr (start, end - start));

        start = end + 1;
    }

    return parts;
}

std::optional<std::string> readLink (int folderFd, const std::string& name)
{
    char text[PATH_MAX];
    const auto length = ::readlinkat (folderFd, name.c_str(), text, sizeof (text));

    if (length <= 0 || static_cast<size_t> (length) >= sizeof (text))
        return std::nullopt;

    return std::string (text, static_cast<size_t> (length));
}

int duplicate (int fd) noexcept
{
    return fd >= 0 ? ::fcntl (fd, F_DUPFD_CLOEXEC, 0) : -1;
}

/** The same order as `PresetManager::compareForListing` for entries of one folder, whose full paths
    differ only in their names. */
bool comesFirst (const PresetFolder::Entry& a, const PresetFolder::Entry& b)
{
    const auto first = a.displayName(), second = b.displayName();

    if (const auto ignoringCase = first.compareIgnoreCase (second))
        return ignoringCase < 0;

    return first.compare (second) < 0;
}
} // namespace

//==============================================================================
PresetFolder::Descriptor& PresetFolder::Descriptor::operator= (Descriptor&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);

        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

PresetFolder::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close (fd);
}

juce::String PresetFolder::Entry::displayName() const
{
    return juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));
}

//==============================================================================
unsigned long long PresetFolder::foldersOpened() noexcept
{
    return foldersOpenedSoFar.load (std::memory_order_relaxed);
}

bool PresetFolder::isStrictUtf8 (std::string_view bytes) noexcept
{
    const auto* text = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto size = bytes.size();

    for (size_t i = 0; i < size;)
    {
        const auto lead = text[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte says how many continuation bytes follow and, for the second byte, which range
        // keeps the sequence from being overlong, a surrogate or above U+10FFFF.
        size_t count = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            count = 1;
        else if (lead == 0xe0)
            count = 2, low = 0xa0;
        else if (lead == 0xed)
            count = 2, high = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            count = 2;
        else if (lead == 0xf0)
            count = 3, low = 0x90;
        else if (lead == 0xf4)
            count = 3, high = 0x8f;
        else if (lead >= 0xf1 && lead <= 0xf3)
            count = 3;
        else
            return false;

        if (size - i <= count || text[i + 1] < low || text[i + 1] > high)
            return false;

        for (size_t k = 2; k <= count; ++k)
            if (text[i + k] < 0x80 || text[i + k] > 0xbf)
                return false;

        i += count + 1;
    }

    return true;
}

//==============================================================================
PresetFolder::PresetFolder (const juce::File& folder)
{
    char resolved[PATH_MAX];

    if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr || ! isStrictUtf8 (resolved))
        return;

    foldersOpenedSoFar.fetch_add (1, std::memory_order_relaxed);
    root = Descriptor (::open (resolved, folderFlags));
    realPath = resolved;
    prefixes = { partsOf (realPath), partsOf (folder.getFullPathName().toStdString()) };
}

juce::File PresetFolder::realLocation() const
{
    return juce::File (juce::String::fromUTF8 (realPath.data(), static_cast<int> (realPath.size())));
}

PresetFolder::Place PresetFolder::placeOf (const Entry& entry, const Place& folderPlace)
{
    if (entry.linkTarget.has_value())
        return *entry.linkTarget;

    auto place = folderPlace;
    place.push_back (entry.name);
    return place;
}

std::vector<PresetFolder::Entry> PresetFolder::entriesOf (int folderFd, const Place& folderPlace) const
{
    return entriesOf (folderFd, [&folderPlace] { return folderPlace; });
}

std::vector<PresetFolder::Entry> PresetFolder::entriesOf (int folderFd, const PlaceOfFolder& folderPlace) const
{
    std::vector<Entry> entries;
    const int listing = duplicate (folderFd);

    if (listing < 0)
        return entries;

    DIR* folder = ::fdopendir (listing);

    if (folder == nullptr)
    {
        ::close (listing);
        return entries;
    }

    ::rewinddir (folder);

    while (const auto* item = ::readdir (folder))
    {
        std::string name (item->d_name);

        if (name == "." || name == ".." || ! isStrictUtf8 (name))
            continue;

        struct stat info {};

        if (::fstatat (folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        if (S_ISLNK (info.st_mode))
        {
            if (auto entry = followLink (folderFd, folderPlace, name))
                entries.push_back (std::move (*entry));

            continue;
        }

        if (! S_ISDIR (info.st_mode) && ! S_ISREG (info.st_mode))
            continue;

        entries.push_back ({ std::move (name), std::nullopt, S_ISDIR (info.st_mode), static_cast<long long> (info.st_size) });
    }

    ::closedir (folder);
    std::sort (entries.begin(), entries.end(), comesFirst);
    return entries;
}

std::optional<std::vector<std::string>> PresetFolder::insideParts (const std::string& absoluteTarget) const
{
    const auto parts = partsOf (absoluteTarget);

    for (const auto& prefix : prefixes)
        if (parts.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), parts.begin()))
            return std::vector<std::string> (parts.begin() + static_cast<std::ptrdiff_t> (prefix.size()), parts.end());

    return std::nullopt;
}

std::optional<PresetFolder::Entry> PresetFolder::followLink (int folderFd, const PlaceOfFolder& folderPlace, const std::string& name) const
{
    // As many links in a row as the kernel follows.
    int linksLeft = 40;
    Place place;
    Descriptor at;
    std::deque<std::string> pending;

    // The identity of every folder on the way, from the preset folder (first) down to `at` (last),
    // so that a ".." climbs by one folder and can tell that it reached the folder the way came down
    // through. Above the folder the link lies in they are not known until a ".." first climbs there.
    std::vector<std::optional<FolderId>> ids;

    // Opens the folder at `place` from the preset folder by name, and learns every identity on the way.
    const auto openFromTop = [&]
    {
        ids.assign (place.size() + 1, std::nullopt);
        Descriptor folder (openFolderIn (root.get(), "."));

        for (size_t level = 0; folder.isOpen(); ++level)
        {
            ids[level] = idOf (folder.get());

            if (level == place.size())
                return folder;

            if (! isPlainName (place[level]))
                break;

            folder = Descriptor (openFolderIn (folder.get(), place[level].c_str()));
        }

        return Descriptor();
    };

    // Takes the text of a link met in the folder `at` (at `place`): an absolute one counts only when it
    // names the preset folder or something in it, and then starts over from the preset folder.
    const auto follow = [&] (const std::string& text)
    {
        auto parts = partsOf (text);

        if (text.front() == '/')
        {
            auto inside = insideParts (text);

            if (! inside.has_value())
                return false;

            parts = std::move (*inside);
            place.clear();
            at = openFromTop();
        }

        pending.insert (pending.begin(), parts.begin(), parts.end());
        return at.isOpen();
    };

    const auto text = readLink (folderFd, name);
    place = folderPlace();
    at = Descriptor (duplicate (folderFd));
    ids.assign (place.size() + 1, std::nullopt);
    ids.back() = idOf (at.get());

    if (! text.has_value() || ! follow (*text))
        return std::nullopt;

    while (! pending.empty())
    {
        const auto part = std::move (pending.front());
        pending.pop_front();

        if (part == ".")
            continue;

        if (part == "..")
        {
            // Never above the preset folder. Back up to the folder that the names which led here
            // name (after a link that is the parent of the link's target, as for the kernel): one
            // step through the folder's own "..", checked to be that folder, so that a way that
            // climbs costs no more than one that descends. A folder moved meanwhile ends the way.
            if (place.empty())
                return std::nullopt;

            place.pop_back();
            ids.pop_back();

            if (ids.back().has_value())
            {
                Descriptor up (openFolderIn (at.get(), ".."));

                if (idOf (up.get()) != ids.back())
                    return std::nullopt;

                at = std::move (up);
            }
            else
            {
                at = openFromTop();
            }

            if (! at.isOpen())
                return std::nullopt;

            continue;
        }

        if (! isStrictUtf8 (part))
            return std::nullopt;

        // Most steps are real folders: one is opened at once (the kernel follows no link there), and
        // only what does not open as a folder is looked at more closely.
        if (Descriptor inner (openFolderIn (at.get(), part.c_str())); inner.isOpen())
        {
            const auto innerId = idOf (inner.get());

            if (! innerId.has_value())
                return std::nullopt;

            at = std::move (inner);
            place.push_back (part);
            ids.push_back (innerId);
            continue;
        }

        struct stat info {};

        if (::fstatat (at.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;

        if (S_ISLNK (info.st_mode))
        {
            const auto next = readLink (at.get(), part);

            if (--linksLeft < 0 || ! next.has_value() || ! follow (*next))
                return std::nullopt;

            continue;
        }

        // A regular file ends the way; anything after it ("file/x", "file/.") leads nowhere.
        if (! S_ISREG (info.st_mode) || ! pending.empty())
            return std::nullopt;

        place.push_back (part);
        return Entry { name, std::move (place), false, static_cast<long long> (info.st_size) };
    }

    return Entry { name, std::move (place), true, 0 };
}

PresetFolder::Descriptor PresetFolder::openFolder (const Place& place) const
{
    Descriptor at (openFolderIn (root.get(), "."));

    for (const auto& part : place)
    {
        if (! at.isOpen() || ! isPlainName (part))
            return Descriptor();

        at = Descriptor (openFolderIn (at.get(), part.c_str()));
    }

    return at;
}

std::optional<juce::MemoryBlock> PresetFolder::readFile (int folderFd, const std::string& name)
{
    if (! isPlainName (name))
        return std::nullopt;

    // Non-blocking, so that a FIFO does not wait for a writer; the type is checked on what was opened.
    const Descriptor file (::openat (folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (! file.isOpen())
        return std::nullopt;

    return OutsideXml::readSmallOpenFile (file.get());
}

std::optional<juce::MemoryBlock> PresetFolder::readFile (const Place& place) const
{
    if (place.empty())
        return std::nullopt;

    const auto folder = openFolder (Place (place.begin(), place.end() - 1));
    return folder.isOpen() ? readFile (folder.get(), place.back()) : std::nullopt;
}

bool PresetFolder::replaceFile (const std::string& name, const void* data, size_t size) const
{
    return isOpen() && isPlainName (name) && FileReplacement::replace (root.get(), name, data, size, ".presetsave");
}

bool PresetFolder::removeFile (int folderFd, const std::string& name)
{
    return isPlainName (name) && ::unlinkat (folderFd, name.c_str(), 0) == 0;
}

//==============================================================================
std::optional<PresetFolder::Found> PresetFolder::findLast (const std::function<bool (const Entry&)>& matches) const
{
    struct Level
    {
        FolderId id;
        /** The folder's name in the folder above, or, for a folder reached through a link, its place. */
        std::string name;
        std::optional<Place> linkTarget;
        std::vector<Entry> entries;
        size_t next = 0;
    };

    Descriptor current (openFolderIn (root.get(), "."));
    const auto rootId = idOf (current.get());

    if (! rootId.has_value())
        return std::nullopt;

    std::optional<Found> found;
    std::set<FolderId> walked { *rootId };
    std::vector<Level> levels;

    // A level's place, put together only when a link or a way back up needs it, so that a deep walk
    // does not copy every place above it at every level.
    const auto placeOfLevel = [&levels] (size_t index)
    {
        auto start = index;

        while (start > 0 && ! levels[start].linkTarget.has_value())
            --start;

        Place place = start > 0 ? *levels[start].linkTarget : Place();

        for (auto k = start + 1; k <= index; ++k)
            place.push_back (levels[k].name);

        return place;
    };

    const auto placeOfTop = [&] { return placeOfLevel (levels.size() - 1); };
    levels.push_back ({ *rootId, {}, std::nullopt, {}, 0 });
    levels.back().entries = entriesOf (current.get(), placeOfTop);

    while (! levels.empty())
    {
        auto& level = levels.back();

        if (level.next == level.entries.size())
        {
            const bool cameByLink = level.linkTarget.has_value();
            levels.pop_back();

            if (levels.empty())
                break;

            // Back up to the folder above: through ".." from a real sub-folder, by its place after a link.
            current = cameByLink ? openFolder (placeOfTop()) : Descriptor (openFolderIn (current.get(), ".."));

            // A folder moved during the walk: stop rather than walk somewhere else.
            if (idOf (current.get()) != levels.back().id)
                return std::nullopt;

            continue;
        }

        const auto& entry = level.entries[level.next++];

        if (! entry.isFolder)
        {
            if (matches (entry))
                found = Found { Descriptor (duplicate (current.get())), entry, placeOf (entry, placeOfTop()) };

            continue;
        }

        auto inner = entry.linkTarget.has_value() ? openFolder (*entry.linkTarget)
                                                  : Descriptor (openFolderIn (current.get(), entry.name.c_str()));
        const auto innerId = idOf (inner.get());

        if (! innerId.has_value() || ! walked.insert (*innerId).second)
            continue;

        current = std::move (inner);
        levels.push_back ({ *innerId, entry.name, entry.linkTarget, {}, 0 });
        levels.back().entries = entriesOf (current.get(), placeOfTop);
    }

    return found;
}
