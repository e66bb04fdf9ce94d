#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/** The preset folder as the preset store reaches into it. The folder is outside data: its names are
    bytes, and anything in it may be a link, a FIFO or a device, or be swapped for one at any moment.

    So nothing below the folder is ever named by a path. The folder is opened once per operation (by
    its real location; the folder itself may be a link) and everything below it is opened, read,
    written and removed relative to the descriptor of the folder it lies in, with the kernel never
    following a link. Links are read and followed here instead, one name at a time, and only as far as
    they stay inside the folder; a ".." in a link climbs one folder from where the way stands, so a
    link costs in proportion to the way it walks. A name that is not strictly valid UTF-8 is passed over before any
    framework string or path is made from it, because the framework's UTF-8 conversion overruns its
    buffer on such bytes. */
class PresetFolder
{
public:
    /** Where something lies below the preset folder: the names of the real folders from the preset
        folder down and, for a file, its own name. Never holds a link, ".", ".." or a separator. */
    using Place = std::vector<std::string>;

    /** Closes a descriptor when it goes. */
    class Descriptor
    {
    public:
        explicit Descriptor (int descriptor = -1) noexcept : fd (descriptor) {}
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        Descriptor& operator= (Descriptor&& other) noexcept;
        ~Descriptor();

        int get() const noexcept { return fd; }
        bool isOpen() const noexcept { return fd >= 0; }
        /** Hands the descriptor over to the caller, who closes it. */
        int release() noexcept { return std::exchange (fd, -1); }

    private:
        int fd;
    };

    /** An entry of a folder below the preset folder that the store may use: a folder or a regular file,
        or a link that leads to one of these inside the preset folder. */
    struct Entry
    {
        /** The entry's own name in its folder (valid UTF-8). */
        std::string name;
        /** For a link: where it leads. */
        std::optional<Place> linkTarget;
        bool isFolder = false;
        long long size = 0;

        juce::String displayName() const;
    };

    /** Opens the preset folder at `folder`; `isOpen` tells whether that worked. */
    explicit PresetFolder (const juce::File& folder);

    bool isOpen() const noexcept { return root.isOpen(); }

    /** The real location of the preset folder (links resolved), as a framework path. */
    juce::File realLocation() const;

    /** The folders and regular files in the folder `folderFd`, which lies at `folderPlace`, in list
        order (names compared with both characters in upper case, then with their case). Links count
        as what they lead to; entries that are something else, lead out of the preset folder or have a
        name that is not valid UTF-8 are left out. */
    std::vector<Entry> entriesOf (int folderFd, const Place& folderPlace) const;

    /** The entries of the preset folder itself. */
    std::vector<Entry> entries() const { return entriesOf (root.get(), Place()); }

    /** Where `entry` of the folder at `folderPlace` is: its link's target, or the folder's place and its name. */
    static Place placeOf (const Entry& entry, const Place& folderPlace);

    /** Opens the folder at `place`, one real folder at a time; closed when any step is not a real folder. */
    Descriptor openFolder (const Place& place) const;

    /** The content of the regular file `name` in the open folder `folderFd`, when it has at most
        `OutsideXml::maxTextBytes`; opened without following a link and without waiting on a FIFO
        or a device, and read from the descriptor that was checked. */
    static std::optional<juce::MemoryBlock> readFile (int folderFd, const std::string& name);

    /** `readFile` of the file at `place`. */
    std::optional<juce::MemoryBlock> readFile (const Place& place) const;

    /** Replaces the file `name` in the preset folder itself with `size` bytes, completely or not at
        all: a new temporary file, created only where no entry exists, is written and flushed to disk,
        then renamed over `name`, and the folder is flushed after the rename. */
    bool replaceFile (const std::string& name, const void* data, size_t size) const;

    /** Removes the entry `name` (a file or a link, never what it leads to) from the open folder `folderFd`. */
    static bool removeFile (int folderFd, const std::string& name);

    /** What `findLast` found: the entry, the open folder it lies in, and where it is (`placeOf`). */
    struct Found
    {
        Descriptor folder;
        Entry entry;
        Place place;
    };

    /** Walks everything below the preset folder depth-first, each folder in list order, entering a
        sub-folder where the walk meets it, and answers the last file entry that `matches`. Each real
        folder is walked once at most, so links that lead back up cannot make the walk go round; it
        keeps one folder open at a time and its own stack, so no depth of folders exhausts either. */
    std::optional<Found> findLast (const std::function<bool (const Entry&)>& matches) const;

    /** How many folders the preset folder's walks have opened in this process so far (each open of
        a folder by name counts, the preset folder's own included): what a walk costs, for tests and
        benchmarks to weigh against the length of the ways it walks. */
    static unsigned long long foldersOpened() noexcept;

    /** True when `bytes` are UTF-8 in the strict sense: no overlong forms, no surrogates, nothing
        above U+10FFFF and no zero byte. */
    static bool isStrictUtf8 (std::string_view bytes) noexcept;

private:
    using PlaceOfFolder = std::function<Place()>;

    std::vector<Entry> entriesOf (int folderFd, const PlaceOfFolder& folderPlace) const;
    std::optional<Entry> followLink (int folderFd, const PlaceOfFolder& folderPlace, const std::string& name) const;
    std::optional<std::vector<std::string>> insideParts (const std::string& absoluteTarget) const;

    Descriptor root;
    std::string realPath;
    std::vector<Place> prefixes; // the folder's absolute locations, as names, for links that name it absolutely
};
