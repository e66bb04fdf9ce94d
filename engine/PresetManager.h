#pragma once

#include "PresetFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The user's presets: one file per preset below the user's documents folder, holding the XML of the
    whole parameter tree. Saves, loads by name, deletes, lists and steps through presets, and follows
    the tree's "presetName" property as the name of the current preset.

    Preset names are file names without the extension. They come from users and from host states and
    preset files, so every operation checks them (`isValidPresetName`) and only ever touches files
    inside the preset folder. Names are matched ignoring case, as the list sort does.

    The folder is outside data too, and is reached only through `PresetFolder`: file names are bytes
    (one that is not valid UTF-8 is passed over), everything is opened, read, written and removed
    relative to the folder it lies in without the kernel following a link, and links are followed
    only as far as they stay inside the preset folder (the folder itself may be a link). FIFOs,
    devices, sockets and files larger than `OutsideXml::maxTextBytes` are passed over, and every
    folder is walked once at most. Preset files are read with `OutsideXml`.

    Every operation runs on the message thread (or, for the processor's load of "default", on the
    thread that builds the processor); reading or replacing the tree, and reading or writing the
    current name, happen under the processor's state lock, so host saves and restores never
    interleave with a preset save or load. The store registers nothing with the tree: the
    framework's timer writes the tree on the message thread while the processor is still being built
    on another, and listener lists are not safe to change across threads. */
class PresetManager
{
public:
    /** One entry of the preset folder as the preset list and the editor's preset menu show it. */
    struct ListingEntry
    {
        /** The preset file, or the sub-folder. */
        juce::File file;
        /** The preset's name (its file name without the extension), or the sub-folder's whole file name. */
        juce::String name;
        bool isFolder = false;
        /** For a sub-folder: its preset files, in list order (deeper folders are not shown). */
        std::vector<ListingEntry> presets;
        /** Where the file or folder lies below the preset folder, links resolved: what
            `loadListedPreset` opens. */
        PresetFolder::Place place;
    };

    /** The extension of preset files; matched ignoring case when files are found. */
    static const juce::String presetFileExtension;
    /** The tree property that holds the current preset's name. */
    static const juce::String presetNameProperty;

    /** "MorvenLabs/Presets/Vorn2" in the user's documents folder as the framework finds it now (on
        Linux the XDG documents folder, else ~/Documents). Each store fixes its folder when it is built. */
    static juce::File presetDirectory();

    /** Creates the preset folder if it is missing (a failure is ignored: the store then lists and
        finds nothing and every save fails). The current name is "presetName" of whatever state
        `state` holds. `stateLock` is taken whenever the tree or the current name is read or
        replaced. */
    PresetManager (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& stateLock);
    ~PresetManager();

    //==============================================================================
    /** Writes the whole tree, with "presetName" set to `name`, to the preset file of that name in the
        preset folder itself (an existing file whose name matches ignoring case is overwritten). The
        file is written completely or not at all, also across a power cut. Only a save that worked
        makes `name` the current preset; returns whether it worked. */
    bool savePreset (const juce::String& name);

    /** Deletes the preset file that `loadPreset` would load for `name` (a link is removed, never what
        it points to). The current name is cleared only when the deleted preset was the current one. */
    void deletePreset (const juce::String& name);

    /** Loads the preset of that name, found ignoring case at any depth below the preset folder; when
        several files match, the last one in list order wins (the same file every time). Parameters
        missing from the file keep their values, non-finite values give the parameter its default.
        The current name becomes `name` as passed. A name that matches nothing, or a file that is not
        well-formed XML, changes nothing. */
    void loadPreset (const juce::String& name);

    /** Loads the file of the listed preset `preset` (from `getPresetListing`), whatever other files
        share its name, and makes its name the current preset. Returns false, changing nothing, when
        that file is gone, is no longer a regular file within the size limit, or is not well-formed XML. */
    bool loadListedPreset (const ListingEntry& preset);

    /** Loads the entry after (before) the current preset in `getAllPresets`, wrapping at the ends, and
        returns its index in that list, or -1 when there are no presets. The current preset is the
        entry at `getCurrentPresetPlace` when that entry carries the current name, else the first
        entry of that name; when the current preset is not in the list, the first (last) entry is loaded. Repeated names are each visited in turn, and
        each entry's own file is loaded. An entry that does not load is passed over, at most once round
        the list; when none loads, nothing changes and the answer is -1. */
    int loadNextPreset();
    int loadPreviousPreset();

    /** The names of `getPresetListing`, flattened: a sub-folder's presets stand where the sub-folder
        stands. Names repeat when two folders hold presets of the same name. */
    juce::StringArray getAllPresets() const;

    /** The current preset's name: "presetName" of the tree, empty when the tree has none. */
    juce::String getCurrentPreset() const;

    /** Where the current preset's file lies (as `ListingEntry::place` names it): the file that the
        last load, step, pick or save of this store used, so that of two presets with one name the
        one loaded can be told. Empty when the current preset came from nowhere this store knows of
        (a fresh store, a host restore, a delete, a name changed in the tree by other means). */
    PresetFolder::Place getCurrentPresetPlace() const;

    //==============================================================================
    /** The preset folder one level deep, in list order: its preset files and its sub-folders (each
        with its own preset files), ordered by `compareForListing` at each level. Files whose
        extension is not ".preset" (ignoring case) and files whose names are not valid preset names
        are left out; a sub-folder without presets is still an entry. Links are followed only to regular
        files and folders inside the preset folder.
        `getAllPresets` and the editor's preset menu both come from this, so they share one order. */
    std::vector<ListingEntry> getPresetListing() const;

    /** The one order of entries within a folder level: full paths compared character by character
        with both characters in upper case (so "b.preset" comes before "Bank", "10" before "9", and
        "_x" after every letter), ties broken by the case-sensitive comparison so that the order is
        total. Returns a negative number, 0 or a positive number. */
    static int compareForListing (const juce::File& first, const juce::File& second);

    /** False for names that cannot safely name a preset file: empty or blank names, names containing
        "/" or "\", control characters or any of <>:"|?*, "." and "..", and names that end with a dot
        or a blank. */
    static bool isValidPresetName (const juce::String& name);

    /** The folder this store works on (`presetDirectory` as it was when the store was built). */
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

private:
    int stepPreset (bool forwards);
    bool applyPreset (juce::ValueTree tree, const juce::String& name, const PresetFolder::Place& place);
    void setCurrentPreset (const juce::String& name, const PresetFolder::Place& place);

    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::CriticalSection& stateLock;
    const juce::File presetFolder;

    /** The file the current preset came from, valid while the tree's state is still `placeState`
        and still carries the name `placeName` (a host restore replaces the state). */
    PresetFolder::Place currentPlace;
    juce::ValueTree placeState;
    juce::String placeName;
    /** The list index a step landed on, while its preset is current: two entries of one name may
        lead to one file (a link beside what it points to), and a step must go on past both. */
    int stepIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
