#include "PresetManager.h"

#include "ParameterState.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

const juce::String PresetManager::presetFileExtension { ".preset" };
const juce::String PresetManager::presetNameProperty { "presetName" };

namespace
{
juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToLookFor)
{
    auto children = folder.findChildFiles (whatToLookFor, false, "*", juce::File::FollowSymlinks::yes);
    std::sort (children.begin(), children.end(),
               [] (const juce::File& a, const juce::File& b) { return PresetManager::compareForListing (a, b) < 0; });
    return children;
}

/** A regular file (or a link to one) with the preset extension in any case and a usable name. */
bool isPresetFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (PresetManager::presetFileExtension)
        && PresetManager::isValidPresetName (file.getFileNameWithoutExtension())
        && file.existsAsFile();
}

/** The folder's real location, links resolved; empty when it cannot be resolved. */
std::string realLocationOf (const juce::File& folder)
{
    std::error_code error;
    const auto location = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), error);
    return error ? std::string() : location.u8string();
}

/** Walks `folder` depth-first, each level in list order, descending into a sub-folder where the walk
    meets it; `match` ends as the last preset file named `name` (ignoring case). Every real folder is
    walked once at most, so links that point back up cannot make the walk go round. */
void findLastMatch (const juce::File& folder, const juce::String& name, juce::File& match, std::set<std::string>& walked)
{
    const auto location = realLocationOf (folder);

    if (location.empty() || ! walked.insert (location).second)
        return;

    for (const auto& entry : sortedChildren (folder, juce::File::findFilesAndDirectories))
    {
        if (entry.isDirectory())
            findLastMatch (entry, name, match, walked);
        else if (isPresetFile (entry) && entry.getFileNameWithoutExtension().equalsIgnoreCase (name))
            match = entry;
    }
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

    const juce::ScopedLock scopedLock (stateLock);
    valueTreeState.state.addListener (this);
    currentPreset.referTo (valueTreeState.state.getPropertyAsValue (presetNameProperty, nullptr));
}

PresetManager::~PresetManager()
{
    const juce::ScopedLock scopedLock (stateLock);
    valueTreeState.state.removeListener (this);
}

void PresetManager::valueTreeRedirected (juce::ValueTree& tree)
{
    // The tree swaps its state under the processor's state lock (host restore, preset load).
    currentPreset.referTo (tree.getPropertyAsValue (presetNameProperty, nullptr));
}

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

bool PresetManager::isInsidePresetFolder (const juce::File& file) const
{
    // The framework compares paths as text, so "folder/../x" would pass as a child: every step
    // below the folder must be a real name.
    if (! file.isAChildOf (presetFolder))
        return false;

    const auto below = file.getFullPathName().substring (presetFolder.getFullPathName().length());

    for (const auto& step : juce::StringArray::fromTokens (below, "/\\", ""))
        if (step == "." || step == "..")
            return false;

    return true;
}

std::vector<PresetManager::ListingEntry> PresetManager::getPresetListing() const
{
    std::vector<ListingEntry> listing;

    for (const auto& entry : sortedChildren (presetFolder, juce::File::findFilesAndDirectories))
    {
        if (entry.isDirectory())
        {
            ListingEntry folder { entry, entry.getFileName(), true, {} };

            for (const auto& file : sortedChildren (entry, juce::File::findFiles))
                if (isPresetFile (file))
                    folder.presets.push_back ({ file, file.getFileNameWithoutExtension(), false, {} });

            listing.push_back (std::move (folder));
        }
        else if (isPresetFile (entry))
        {
            listing.push_back ({ entry, entry.getFileNameWithoutExtension(), false, {} });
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
    return currentPreset.toString();
}

//==============================================================================
juce::File PresetManager::findPresetFile (const juce::String& name) const
{
    juce::File match;
    std::set<std::string> walked;
    findLastMatch (presetFolder, name, match, walked);
    return match;
}

juce::File PresetManager::saveTargetFor (const juce::String& name) const
{
    // Names are the same preset whatever their case, so an existing file is overwritten rather than
    // joined by a second one that differs only in case.
    juce::File target;

    for (const auto& file : sortedChildren (presetFolder, juce::File::findFiles))
        if (isPresetFile (file) && file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            target = file;

    if (target == juce::File())
        target = juce::File::createFileWithoutCheckingPath (presetFolder.getFullPathName() + juce::File::getSeparatorString()
                                                            + name + presetFileExtension);

    return target;
}

bool PresetManager::savePreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return false;

    const auto target = saveTargetFor (name);

    if (! isInsidePresetFolder (target))
        return false;

    const juce::ScopedLock scopedLock (stateLock);
    auto document = valueTreeState.copyState().createXml();

    if (document == nullptr)
        return false;

    document->setAttribute (presetNameProperty, name);

    if (! writeWholeFile (*document, target))
        return false;

    currentPreset = name;
    lastStepIndex = -1;
    return true;
}

void PresetManager::deletePreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return;

    const auto file = findPresetFile (name);

    if (file == juce::File() || ! isInsidePresetFolder (file) || ! file.existsAsFile() || ! file.deleteFile())
        return;

    const juce::ScopedLock scopedLock (stateLock);

    if (currentPreset.toString().equalsIgnoreCase (name))
        currentPreset = juce::String();

    lastStepIndex = -1;
}

void PresetManager::loadPreset (const juce::String& name)
{
    if (! isValidPresetName (name))
        return;

    const auto file = findPresetFile (name);

    if (file == juce::File() || ! isInsidePresetFolder (file) || ! file.existsAsFile())
        return;

    const auto document = juce::parseXML (file);

    if (document == nullptr)
        return;

    const juce::ScopedLock scopedLock (stateLock);
    ParameterState::replaceFromOutside (valueTreeState, juce::ValueTree::fromXml (*document));
    // valueTreeRedirected has moved currentPreset to the new state, so this names the loaded preset.
    currentPreset = name;
    lastStepIndex = -1;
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
