#include "PresetManager.h"

#include "OutsideXml.h"
#include "ParameterState.h"

#include <optional>
#include <string>
#include <vector>

const juce::String PresetManager::presetFileExtension { ".preset" };
const juce::String PresetManager::presetNameProperty { "presetName" };

namespace
{
/** A regular file with the preset extension in any case, a usable name and a size a preset can have. */
bool isPresetFile (const PresetFolder::Entry& entry)
{
    if (entry.isFolder || entry.size < 0 || static_cast<unsigned long long> (entry.size) > OutsideXml::maxTextBytes)
        return false;

    const juce::File file ("/" + entry.displayName());
    return file.getFileExtension().equalsIgnoreCase (PresetManager::presetFileExtension)
        && PresetManager::isValidPresetName (file.getFileNameWithoutExtension());
}

juce::String presetNameOf (const PresetFolder::Entry& entry)
{
    return juce::File ("/" + entry.displayName()).getFileNameWithoutExtension();
}

/** The last preset file named `name` (ignoring case) at any depth, as a load finds it. */
std::optional<PresetFolder::Found> findLastMatch (const PresetFolder& folder, const juce::String& name)
{
    return folder.findLast ([&name] (const PresetFolder::Entry& entry)
                            { return isPresetFile (entry) && presetNameOf (entry).equalsIgnoreCase (name); });
}

/** The content of a file that the walk found: read from the folder it was found in, or, for a link,
    from where the link leads. */
std::optional<juce::MemoryBlock> readFound (const PresetFolder& folder, const PresetFolder::Found& found)
{
    return found.entry.linkTarget.has_value() ? folder.readFile (*found.entry.linkTarget)
                                              : PresetFolder::readFile (found.folder.get(), found.entry.name);
}

/** The file `name` in `folder`, joined by hand: the framework's getChildFile reads a leading "~" as
    a home folder. */
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

juce::ValueTree treeOf (const std::optional<juce::MemoryBlock>& content)
{
    return content.has_value() ? OutsideXml::readTree (content->getData(), content->getSize()) : juce::ValueTree();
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
    const PresetFolder folder (presetFolder);

    if (! folder.isOpen())
        return listing;

    const auto location = folder.realLocation();

    for (const auto& entry : folder.entries())
    {
        const auto place = PresetFolder::placeOf (entry, {});
        const auto file = childOf (location, entry.displayName());

        if (entry.isFolder)
        {
            ListingEntry subFolder { file, entry.displayName(), true, {}, place };

            if (const auto inner = folder.openFolder (place); inner.isOpen())
                for (const auto& preset : folder.entriesOf (inner.get(), place))
                    if (isPresetFile (preset))
                        subFolder.presets.push_back ({ childOf (file, preset.displayName()), presetNameOf (preset), false, {},
                                                       PresetFolder::placeOf (preset, place) });

            listing.push_back (std::move (subFolder));
        }
        else if (isPresetFile (entry))
        {
            listing.push_back ({ file, presetNameOf (entry), false, {}, place });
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

PresetFolder::Place PresetManager::getCurrentPresetPlace() const
{
    const juce::ScopedLock scopedLock (stateLock);

    if (placeState != valueTreeState.state || getCurrentPreset() != placeName)
        return {};

    return currentPlace;
}

void PresetManager::setCurrentPreset (const juce::String& name, const PresetFolder::Place& place)
{
    const juce::ScopedLock scopedLock (stateLock);
    valueTreeState.state.setProperty (presetNameProperty, name, nullptr);
    currentPlace = place;
    placeState = valueTreeState.state;
    placeName = name;
    stepIndex = -1;
}

//==============================================================================
bool PresetManager::savePreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return false;

    // A name whose bytes the listing would pass over is not saved: it could never be loaded again.
    auto target = (name + presetFileExtension).toStdString();
    const PresetFolder folder (presetFolder);

    if (! PresetFolder::isStrictUtf8 (target) || ! folder.isOpen())
        return false;

    // Names are the same preset whatever their case, so an existing file is overwritten rather than
    // joined by a second one that differs only in case. A valid name has no separator, so the
    // target is always directly in the folder.
    for (const auto& entry : folder.entries())
        if (isPresetFile (entry) && presetNameOf (entry).equalsIgnoreCase (name))
            target = entry.name;

    const juce::ScopedLock scopedLock (stateLock);
    auto document = valueTreeState.copyState().createXml();

    if (document == nullptr)
        return false;

    document->setAttribute (presetNameProperty, name);

    // A name can make the file too large for the reader; then it is not written at all.
    if (! ParameterState::savesReadably (*document))
        return false;

    juce::MemoryOutputStream text;
    document->writeTo (text);

    if (! folder.replaceFile (target, text.getData(), text.getDataSize()))
        return false;

    setCurrentPreset (name, { target });
    return true;
}

void PresetManager::deletePreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return;

    const PresetFolder folder (presetFolder);
    const auto match = findLastMatch (folder, name);

    // The entry itself goes, from the folder the walk found it in: a link to a preset is removed,
    // the preset it points to stays.
    if (! match.has_value() || ! PresetFolder::removeFile (match->folder.get(), match->entry.name))
        return;

    const juce::ScopedLock scopedLock (stateLock);

    if (getCurrentPreset().equalsIgnoreCase (name))
        setCurrentPreset ({}, {});
}

void PresetManager::loadPreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return;

    const PresetFolder folder (presetFolder);
    const auto match = findLastMatch (folder, name);

    if (! match.has_value())
        return;

    applyPreset (treeOf (readFound (folder, *match)), name, match->place);
}

bool PresetManager::loadListedPreset (const ListingEntry& preset)
{
    if (preset.isFolder)
        return false;

    const PresetFolder folder (presetFolder);
    return applyPreset (treeOf (folder.readFile (preset.place)), preset.name, preset.place);
}

bool PresetManager::applyPreset (juce::ValueTree tree, const juce::String& name, const PresetFolder::Place& place)
{
    if (! tree.isValid())
        return false;

    // The new state names the preset as the caller did, and is checked with that name.
    tree.setProperty (presetNameProperty, name, nullptr);
    const juce::ScopedLock scopedLock (stateLock);

    if (! ParameterState::replaceFromOutside (valueTreeState, tree))
        return false;

    setCurrentPreset (name, place);
    return true;
}

int PresetManager::loadNextPreset() { return stepPreset (true); }
int PresetManager::loadPreviousPreset() { return stepPreset (false); }

int PresetManager::stepPreset (bool forwards)
{
    std::vector<ListingEntry> presets;

    for (auto& entry : getPresetListing())
    {
        if (! entry.isFolder)
            presets.push_back (std::move (entry));

        for (auto& preset : entry.presets)
            presets.push_back (std::move (preset));
    }

    if (presets.empty())
        return -1;

    const auto current = getCurrentPreset();
    const auto currentPlaceNow = getCurrentPresetPlace();
    const auto count = static_cast<int> (presets.size());
    const auto isCurrent = [&] (int i) { return presets[(size_t) i].name == current; };

    // The entry whose file the current preset came from, wherever the list now has it; otherwise
    // the first entry of its name. Going by the name alone would start from the first of two
    // presets with one name, whichever of them was loaded.
    const auto isCurrentEntry = [&] (int i) { return isCurrent (i) && presets[(size_t) i].place == currentPlaceNow; };
    auto index = (! currentPlaceNow.empty() && juce::isPositiveAndBelow (stepIndex, count) && isCurrentEntry (stepIndex)) ? stepIndex : -1;

    for (int i = 0; index < 0 && i < count && ! currentPlaceNow.empty(); ++i)
        if (isCurrentEntry (i))
            index = i;

    for (int i = 0; index < 0 && i < count; ++i)
        if (isCurrent (i))
            index = i;

    // The entry's own file, not the last file of its name; one that does not load is passed over,
    // at most once round the list, so that a step always lands on a preset it loaded.
    for (int tries = 0; tries < count; ++tries)
    {
        index = forwards ? (index < count - 1 ? index + 1 : 0)
                         : (index > 0 ? index - 1 : count - 1);

        if (loadListedPreset (presets[(size_t) index]))
        {
            const juce::ScopedLock scopedLock (stateLock);
            stepIndex = index;
            return index;
        }
    }

    return -1;
}
