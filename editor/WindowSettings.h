#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

/** The holder of the window's settings files: the framework's properties files, in the framework's
    places and XML format, with its fallback from the all-users file to the user's own one. The
    framework's own properties files read their file by name with the framework's XML parser, which is
    not safe on hostile text, and would read it again after any check of ours; so each file here is read
    once, through one open descriptor, checked by the outside-XML reader, and only the values that
    passed reach the framework's property set. A save replaces the file as the preset store replaces
    a preset (`FileReplacement`), never through the framework's temporary file by path.

    What a file holds decides what is done with it:
    - missing: no values; written at its first save;
    - not a settings file the check accepts (or not a regular file): no values; replaced at its next
      save, so nothing of it is ever applied;
    - one that cannot be read (no permission): no values, and never written, so that what it holds
      for others is not lost.
    Message thread only, as the framework's properties files. */
class WindowSettings
{
public:
    /** One settings file: its checked values, saved in the framework's XML format a while after the
        last change (`Options::millisecondsBeforeSaving`) and when it goes. */
    class File : public juce::PropertySet, private juce::Timer
    {
    public:
        /** Reads `location` once and keeps what passed the check. */
        File (const juce::File& location, const juce::PropertiesFile::Options& options);
        ~File() override;

        /** Writes every value to the file, replacing what is there in one step. False when the file
            cannot be written, could not be read (it is left alone) or saving is switched off. */
        bool save();

        /** `save` when a value changed since the last save; true when nothing needed saving. */
        bool saveIfNeeded();

        bool needsToBeSaved() const;

        /** False when the file exists but could not be read: it is never written then. */
        bool wasReadable() const noexcept { return readable; }

        const juce::File& getFile() const noexcept { return file; }

    protected:
        void propertyChanged() override;

    private:
        void timerCallback() override;

        const juce::File file;
        const juce::PropertiesFile::Options options;
        bool readable = true;
        bool needsWriting = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (File)
    };

    WindowSettings() = default;
    ~WindowSettings();

    /** Opens both files of `options` (the all-users one and the user's own one, as the framework places
        them) and answers the one to read and write; see the other `open`. */
    File& open (const juce::PropertiesFile::Options& options);

    /** Opens `allUsers` and `own`, the user's own file falling back to the all-users values for keys it
        lacks, and saves the all-users file once to learn whether it can be written. Answers the
        all-users file where it can be written, else the user's own one. Opening again answers the
        files already open. */
    File& open (const juce::File& allUsers, const juce::File& own, const juce::PropertiesFile::Options& options);

    /** The file `open` answered, or null before it. */
    File* get() noexcept { return chosen; }

private:
    std::unique_ptr<File> ownFile, allUsersFile;
    File* chosen = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSettings)
};
