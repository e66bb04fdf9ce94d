#include "PresetManager.h"

#include "OutsideXml.h"
#include "ParameterState.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

const juce::String PresetManager::presetFileExtension { ".preset" };
const juce::String PresetManager::presetNameProperty { "presetName" };

namespace
{
namespace fs = std::filesystem;

/** An entry of a folder below the preset folder, as the store may use it. */
struct FolderEntry
{
    /** Where the entry itself is: its folder's real location joined with its name. For a link this
        is the link (what a delete removes), otherwise also its real location. */
    fs::path location;
    /** Its real location, links resolved: what is read or walked into. */
    fs::path real;
    juce::String name;
    bool isFolder = false;
    juce::File file() const { return juce::File (juce::String::fromUTF8 (location.u8string().c_str())); }
};

fs::path pathOf (const juce::File& file)
{
    return fs::u8path (file.getFullPathName().toStdString());
}

/** The real location of the preset folder: links resolved, itself possibly a link. */
std::optional<fs::path> realLocationOf (const juce::File& folder)
{
    std::error_code error;
    auto location = fs::canonical (pathOf (folder), error);

    if (error || ! fs::is_directory (location, error) || error)
        return std::nullopt;

    return location;
}

bool liesWithin (const fs::path& real, const fs::path& root)
{
    const auto& path = real.native();
    const auto& base = root.native();
    return path == base
        || (path.size() > base.size() && path.compare (0, base.size(), base) == 0 && path[base.size()] == fs::path::preferred_separator);
}

/** The folders and regular files directly in `folder` (a real location inside `root`), in list
    order. A link counts as what it points to when that lies inside `root`, and is passed over
    otherwise; FIFOs, devices and sockets are passed over too. */
std::vector<FolderEntry> entriesOf (const fs::path& folder, const fs::path& root)
{
    std::vector<FolderEntry> entries;
    std::error_code error;

    for (fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error), end; ! error && it != end;
         it.increment (error))
    {
        FolderEntry entry;
        entry.location = it->path();
        entry.real = entry.location;
        entry.name = juce::String::fromUTF8 (entry.location.filename().u8string().c_str());

        std::error_code statusError;
        auto status = it->symlink_status (statusError);

        if (statusError)
            continue;

        if (fs::is_symlink (status))
        {
            entry.real = fs::canonical (entry.location, statusError);

            if (statusError || ! liesWithin (entry.real, root))
                continue;

            status = fs::status (entry.real, statusError);

            if (statusError)
                continue;
        }

        if (fs::is_directory (status))
            entry.isFolder = true;
        else if (! fs::is_regular_file (status))
            continue;

        entries.push_back (std::move (entry));
    }

    std::sort (entries.begin(), entries.end(),
               [] (const FolderEntry& a, const FolderEntry& b) { return PresetManager::compareForListing (a.file(), b.file()) < 0; });
    return entries;
}

/** A regular file with the preset extension in any case, a usable name and a size a preset can have. */
bool isPresetFile (const FolderEntry& entry)
{
    if (entry.isFolder)
        return false;

    const auto file = entry.file();

    if (! file.getFileExtension().equalsIgnoreCase (PresetManager::presetFileExtension)
        || ! PresetManager::isValidPresetName (file.getFileNameWithoutExtension()))
        return false;

    std::error_code error;
    const auto size = fs::file_size (entry.real, error);
    return ! error && size <= OutsideXml::maxTextBytes;
}

/** Walks the preset folder depth-first, each level in list order, descending into a sub-folder where
    the walk meets it, and returns the last preset file named `name` (ignoring case). Every real
    folder is walked once at most, so the walk visits each entry once and links that lead back up
    cannot make it go round; it keeps its own stack, so any depth of folders is safe. */
std::optional<FolderEntry> findLastMatch (const fs::path& root, const juce::String& name)
{
    struct Level
    {
        std::vector<FolderEntry> entries;
        size_t next = 0;
    };

    std::optional<FolderEntry> match;
    std::set<fs::path> walked { root };
    std::vector<Level> levels;
    levels.push_back ({ entriesOf (root, root) });

    while (! levels.empty())
    {
        auto& level = levels.back();

        if (level.next == level.entries.size())
        {
            levels.pop_back();
            continue;
        }

        auto entry = std::move (level.entries[level.next++]);

        if (entry.isFolder)
        {
            if (walked.insert (entry.real).second)
                levels.push_back ({ entriesOf (entry.real, root) });
        }
        else if (isPresetFile (entry) && entry.file().getFileNameWithoutExtension().equalsIgnoreCase (name))
        {
            match = std::move (entry);
        }
    }

    return match;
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

    if (! root.has_value())
        return listing;

    for (const auto& entry : entriesOf (*root, *root))
    {
        if (entry.isFolder)
        {
            ListingEntry folder { entry.file(), entry.name, true, {} };

            for (const auto& inner : entriesOf (entry.real, *root))
                if (isPresetFile (inner))
                    folder.presets.push_back ({ inner.file(), inner.file().getFileNameWithoutExtension(), false, {} });

            listing.push_back (std::move (folder));
        }
        else if (isPresetFile (entry))
        {
            listing.push_back ({ entry.file(), entry.file().getFileNameWithoutExtension(), false, {} });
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
    auto target = (*root / fs::u8path ((name + presetFileExtension).toStdString())).u8string();

    for (const auto& entry : entriesOf (*root, *root))
        if (isPresetFile (entry) && entry.file().getFileNameWithoutExtension().equalsIgnoreCase (name))
            target = entry.location.u8string();

    const juce::ScopedLock scopedLock (stateLock);
    auto document = valueTreeState.copyState().createXml();

    if (document == nullptr)
        return false;

    document->setAttribute (presetNameProperty, name);

    if (! writeWholeFile (*document, juce::File (juce::String::fromUTF8 (target.c_str()))))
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
    std::error_code error;

    // The entry itself goes: a link to a preset is removed, the preset it points to stays.
    if (! match.has_value() || ! fs::remove (match->location, error) || error)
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

    const auto tree = OutsideXml::readTreeFromFile (juce::File (juce::String::fromUTF8 (match->real.u8string().c_str())));

    if (! tree.isValid())
        return;

    const juce::ScopedLock scopedLock (stateLock);
    ParameterState::replaceFromOutside (valueTreeState, tree);
    // The new state names the preset as the caller did.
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
