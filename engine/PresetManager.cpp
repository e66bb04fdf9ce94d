#include "PresetManager.h"

#include "OutsideXml.h"
#include "ParameterState.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const juce::String PresetManager::presetFileExtension { ".preset" };
const juce::String PresetManager::presetNameProperty { "presetName" };

namespace
{
/** Closes a file descriptor when it goes. */
class Descriptor
{
public:
    explicit Descriptor (int descriptor = -1) noexcept : fd (descriptor) {}
    Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
    Descriptor& operator= (Descriptor&& other) noexcept
    {
        reset (std::exchange (other.fd, -1));
        return *this;
    }
    ~Descriptor() { reset(); }

    int get() const noexcept { return fd; }
    bool isOpen() const noexcept { return fd >= 0; }

    void reset (int newFd = -1) noexcept
    {
        if (fd >= 0)
            ::close (fd);
        fd = newFd;
    }

private:
    int fd;
};

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/** The identity of an open folder, so that each real folder is walked once at most. */
using FolderId = std::pair<dev_t, ino_t>;

std::optional<FolderId> idOf (int fd)
{
    struct stat info {};
    if (::fstat (fd, &info) != 0)
        return std::nullopt;
    return FolderId { info.st_dev, info.st_ino };
}

/** An entry of a folder below the preset folder, as the store may use it. */
struct FolderEntry
{
    /** The entry's name in its folder. */
    std::string name;
    /** For a link: the real location of what it points to (inside the preset folder); else empty. */
    std::string linkTarget;
    bool isFolder = false;
    long long size = 0;

    juce::String displayName() const { return juce::String::fromUTF8 (name.c_str()); }
};

/** The real location of the preset folder: links resolved, itself possibly a link. */
std::optional<std::string> realLocationOf (const juce::File& folder)
{
    char resolved[PATH_MAX];

    if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return std::nullopt;

    struct stat info {};

    if (::stat (resolved, &info) != 0 || ! S_ISDIR (info.st_mode))
        return std::nullopt;

    return std::string (resolved);
}

bool liesWithin (const std::string& real, const std::string& root)
{
    return real == root || (real.size() > root.size() && real.compare (0, root.size(), root) == 0 && real[root.size()] == '/');
}

std::string join (const std::string& folder, const std::string& name)
{
    return folder == "/" ? folder + name : folder + "/" + name;
}

/** The same order as `PresetManager::compareForListing` for entries of one folder, whose full
    paths differ only in their names. */
bool comesFirst (const FolderEntry& a, const FolderEntry& b)
{
    const auto first = a.displayName(), second = b.displayName();

    if (const auto ignoringCase = first.compareIgnoreCase (second))
        return ignoringCase < 0;

    return first.compare (second) < 0;
}

/** The folders and regular files in the open folder `fd` (whose location is `path`, inside the real
    preset folder `root`), in list order. A link counts as what it points to when that lies inside
    `root` and is passed over otherwise; FIFOs, devices and sockets are passed over too. Each entry
    costs a constant number of system calls whatever the depth (a link one path resolution). */
std::vector<FolderEntry> entriesOf (int fd, const std::string& path, const std::string& root)
{
    std::vector<FolderEntry> entries;
    const int listing = ::dup (fd);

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
        FolderEntry entry;
        entry.name = item->d_name;

        if (entry.name == "." || entry.name == "..")
            continue;

        struct stat info {};

        if (::fstatat (fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        if (S_ISLNK (info.st_mode))
        {
            char resolved[PATH_MAX];

            if (::realpath (join (path, entry.name).c_str(), resolved) == nullptr || ! liesWithin (resolved, root)
                || ::stat (resolved, &info) != 0)
                continue;

            entry.linkTarget = resolved;
        }

        if (S_ISDIR (info.st_mode))
            entry.isFolder = true;
        else if (! S_ISREG (info.st_mode))
            continue;

        entry.size = static_cast<long long> (info.st_size);
        entries.push_back (std::move (entry));
    }

    ::closedir (folder);
    std::sort (entries.begin(), entries.end(), comesFirst);
    return entries;
}

/** Opens the folder `entry` of the open folder `parentFd`. */
Descriptor openFolder (int parentFd, const FolderEntry& entry)
{
    return Descriptor (entry.linkTarget.empty() ? ::openat (parentFd, entry.name.c_str(), folderFlags)
                                                : ::open (entry.linkTarget.c_str(), folderFlags));
}

/** A regular file with the preset extension in any case, a usable name and a size a preset can have. */
bool isPresetFile (const FolderEntry& entry)
{
    if (entry.isFolder || entry.size < 0 || static_cast<unsigned long long> (entry.size) > OutsideXml::maxTextBytes)
        return false;

    const juce::File file ("/" + entry.displayName());
    return file.getFileExtension().equalsIgnoreCase (PresetManager::presetFileExtension)
        && PresetManager::isValidPresetName (file.getFileNameWithoutExtension());
}

juce::String presetNameOf (const FolderEntry& entry)
{
    return juce::File ("/" + entry.displayName()).getFileNameWithoutExtension();
}

/** A preset file found by the walk: where the entry is (what a delete removes) and what to read. */
struct FoundPreset
{
    std::string location;
    std::string real;
};

/** Walks the preset folder depth-first, each level in list order, descending into a sub-folder where
    the walk meets it, and returns the last preset file named `name` (ignoring case). Every real
    folder is walked once at most, so links that lead back up cannot make it go round, and the walk
    moves between folders through open descriptors, so each entry costs the same at any depth. It
    keeps one folder open at a time and its own stack, so no depth of folders exhausts either. */
std::optional<FoundPreset> findLastMatch (const std::string& root, const juce::String& name)
{
    struct Level
    {
        FolderId id;
        std::string path;
        bool reachedByLink = false;
        std::vector<FolderEntry> entries;
        size_t next = 0;
    };

    Descriptor current (::open (root.c_str(), folderFlags));
    const auto rootId = current.isOpen() ? idOf (current.get()) : std::nullopt;

    if (! rootId.has_value())
        return std::nullopt;

    std::optional<FoundPreset> match;
    std::set<FolderId> walked { *rootId };
    std::vector<Level> levels;
    levels.push_back ({ *rootId, root, false, entriesOf (current.get(), root, root) });

    while (! levels.empty())
    {
        auto& level = levels.back();

        if (level.next == level.entries.size())
        {
            const bool cameByLink = level.reachedByLink;
            levels.pop_back();

            if (levels.empty())
                break;

            // Back up to the parent: through ".." from a real sub-folder, by its path after a link.
            const auto& parent = levels.back();
            current = Descriptor (cameByLink ? ::open (parent.path.c_str(), folderFlags) : ::openat (current.get(), "..", folderFlags));

            // A folder moved during the walk: stop rather than walk somewhere else.
            if (! current.isOpen() || idOf (current.get()) != parent.id)
                return std::nullopt;

            continue;
        }

        const auto& entry = level.entries[level.next++];

        if (entry.isFolder)
        {
            auto child = openFolder (current.get(), entry);
            const auto childId = child.isOpen() ? idOf (child.get()) : std::nullopt;

            if (! childId.has_value() || ! walked.insert (*childId).second)
                continue;

            const auto childPath = entry.linkTarget.empty() ? join (level.path, entry.name) : entry.linkTarget;
            auto childEntries = entriesOf (child.get(), childPath, root);
            const bool byLink = ! entry.linkTarget.empty();
            current = std::move (child);
            levels.push_back ({ *childId, childPath, byLink, std::move (childEntries) });
        }
        else if (isPresetFile (entry) && presetNameOf (entry).equalsIgnoreCase (name))
        {
            const auto location = join (level.path, entry.name);
            match = FoundPreset { location, entry.linkTarget.empty() ? location : entry.linkTarget };
        }
    }

    return match;
}

juce::File fileAt (const std::string& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

/** Writes the document next to `target` under a name that is never listed as a preset, then moves it
    over `target` in one step, so a reader sees the old file or the new one, never a part of it. */
bool writeWholeFile (const juce::XmlElement& document, const juce::File& target)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory() || target.isDirectory())
        return false;

    const auto temporary = folder.getNonexistentChildFile (".presetsave", ".tmp", false);
    bool written = false;

    {
        juce::FileOutputStream stream (temporary);

        if (stream.openedOk())
        {
            document.writeTo (stream);
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }

    if (written && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}
} // namespace

//==============================================================================
juce::File PresetManager::presetDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("MorvenLabs/Presets/Vorn2");
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& lock)
    : valueTreeState (state), stateLock (lock), presetFolder (presetDirectory())
{
    if (! presetFolder.isDirectory())
        presetFolder.createDirectory();
}

PresetManager::~PresetManager() = default;

//==============================================================================
bool PresetManager::isValidPresetName (const juce::String& name)
{
    if (name.trim().isEmpty() || name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    // Separators, and what some file systems refuse or read as wildcards, devices or streams.
    static const juce::String refused { "/\\<>:\"|?*" };

    for (auto text = name.getCharPointer(); ! text.isEmpty();)
    {
        const auto c = text.getAndAdvance();
        const bool isControl = c < 0x20 || (c >= 0x7f && c < 0xa0);

        if (isControl || refused.containsChar (c))
            return false;
    }

    return true;
}

int PresetManager::compareForListing (const juce::File& first, const juce::File& second)
{
    const auto& a = first.getFullPathName();
    const auto& b = second.getFullPathName();

    if (const auto ignoringCase = a.compareIgnoreCase (b))
        return ignoringCase;

    return a.compare (b);
}

std::vector<PresetManager::ListingEntry> PresetManager::getPresetListing() const
{
    std::vector<ListingEntry> listing;
    const auto root = realLocationOf (presetFolder);
    const Descriptor rootFd (root.has_value() ? ::open (root->c_str(), folderFlags) : -1);

    if (! rootFd.isOpen())
        return listing;

    for (const auto& entry : entriesOf (rootFd.get(), *root, *root))
    {
        const auto location = join (*root, entry.name);

        if (entry.isFolder)
        {
            ListingEntry folder { fileAt (location), entry.displayName(), true, {} };
            const auto folderFd = openFolder (rootFd.get(), entry);
            const auto folderPath = entry.linkTarget.empty() ? location : entry.linkTarget;

            if (folderFd.isOpen())
                for (const auto& inner : entriesOf (folderFd.get(), folderPath, *root))
                    if (isPresetFile (inner))
                        folder.presets.push_back ({ fileAt (join (folderPath, inner.name)), presetNameOf (inner), false, {} });

            listing.push_back (std::move (folder));
        }
        else if (isPresetFile (entry))
        {
            listing.push_back ({ fileAt (location), presetNameOf (entry), false, {} });
        }
    }

    return listing;
}

juce::StringArray PresetManager::getAllPresets() const
{
    juce::StringArray names;

    for (const auto& entry : getPresetListing())
    {
        if (! entry.isFolder)
            names.add (entry.name);

        for (const auto& preset : entry.presets)
            names.add (preset.name);
    }

    return names;
}

juce::String PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock scopedLock (stateLock);
    return valueTreeState.state.getProperty (presetNameProperty).toString();
}

void PresetManager::setCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock scopedLock (stateLock);
    valueTreeState.state.setProperty (presetNameProperty, name, nullptr);
    lastStepIndex = -1;
}

//==============================================================================
bool PresetManager::savePreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return false;

    const auto root = realLocationOf (presetFolder);

    if (! root.has_value())
        return false;

    // Names are the same preset whatever their case, so an existing file is overwritten rather than
    // joined by a second one that differs only in case. A valid name has no separator, so the
    // target is always directly in the folder.
    auto target = join (*root, (name + presetFileExtension).toStdString());

    if (const Descriptor rootFd (::open (root->c_str(), folderFlags)); rootFd.isOpen())
        for (const auto& entry : entriesOf (rootFd.get(), *root, *root))
            if (isPresetFile (entry) && presetNameOf (entry).equalsIgnoreCase (name))
                target = join (*root, entry.name);

    const juce::ScopedLock scopedLock (stateLock);
    auto document = valueTreeState.copyState().createXml();

    if (document == nullptr)
        return false;

    document->setAttribute (presetNameProperty, name);

    // A name can make the file too large for the reader; then it is not written at all.
    if (! ParameterState::savesReadably (*document))
        return false;

    if (! writeWholeFile (*document, fileAt (target)))
        return false;

    setCurrentPreset (name);
    return true;
}

void PresetManager::deletePreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return;

    const auto root = realLocationOf (presetFolder);

    if (! root.has_value())
        return;

    const auto match = findLastMatch (*root, name);

    // The entry itself goes: a link to a preset is removed, the preset it points to stays.
    if (! match.has_value() || ::unlink (match->location.c_str()) != 0)
        return;

    const juce::ScopedLock scopedLock (stateLock);

    if (getCurrentPreset().equalsIgnoreCase (name))
        setCurrentPreset ({});

    lastStepIndex = -1;
}

void PresetManager::loadPreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return;

    const auto root = realLocationOf (presetFolder);

    if (! root.has_value())
        return;

    const auto match = findLastMatch (*root, name);

    if (! match.has_value())
        return;

    auto tree = OutsideXml::readTreeFromFile (fileAt (match->real));

    if (! tree.isValid())
        return;

    // The new state names the preset as the caller did, and is checked with that name.
    tree.setProperty (presetNameProperty, name, nullptr);
    const juce::ScopedLock scopedLock (stateLock);

    if (ParameterState::replaceFromOutside (valueTreeState, tree))
        setCurrentPreset (name);
}

int PresetManager::loadNextPreset() { return stepPreset (true); }
int PresetManager::loadPreviousPreset() { return stepPreset (false); }

int PresetManager::stepPreset (bool forwards)
{
    const auto names = getAllPresets();

    if (names.isEmpty())
        return -1;

    const auto current = getCurrentPreset();
    const auto lastIndex = names.size() - 1;

    // Where the last step left off, if the current preset is still that entry; otherwise its first
    // entry. Going by the first entry alone would bounce back whenever a name repeats.
    const auto index = (juce::isPositiveAndBelow (lastStepIndex, names.size()) && names[lastStepIndex] == current)
                           ? lastStepIndex
                           : names.indexOf (current);

    const auto next = forwards ? (index < lastIndex ? index + 1 : 0)
                               : (index > 0 ? index - 1 : lastIndex);

    loadPreset (names[next]);
    lastStepIndex = next;
    return next;
}
