#pragma once

#include "OutsideXml.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <optional>
#include <string>

/** The standalone application's own settings file (~/.config/Vorn2.settings): the audio device set-up,
    whether the input is muted, the window's place, the last state file chosen and the processor's state
    saved at quit, in the framework's properties-file format, for the framework's standalone window
    and player, which keep their settings in a `juce::PropertySet`.

    The framework's own properties file reads it by name with the framework's XML parser (or as its
    binary formats), which is not safe on hostile bytes; here the file is opened once, without following
    a link and without waiting on a FIFO or a device, read only when it is a regular file of at most
    `maxFileBytes`, and checked as a whole by the outside-XML reader before any value is kept:
    - "audioSetup" (the device set-up) must be an element or empty; it reaches the framework as the
      framework's own XML text of the checked tree, never as the file's bytes;
    - "filterState" (the processor's state) must be the framework's base64 form of at most the largest
      state, so that nothing sizes a buffer by a number read from the file;
    - "lastStateFile" must be an absolute path; other values are plain text.

    What a file holds decides what is done with it:
    - missing: the defaults; written at the first save;
    - refused (a link, a FIFO, a folder, too large, not a settings file this check accepts): the
      defaults; the file is moved aside to "<name>.bad" (never over an earlier one), so that nothing of
      it is lost and the application saves its settings again; where it cannot be moved, it is left as
      it is and nothing is saved;
    - unreadable (no permission): the defaults, and never written.
    In each of these cases but the first, `report` says so in one line.

    A save writes every value through the same check first (a value that could not be read back is
    left out) and replaces the file in one step (`FileReplacement`). Message thread only. */
class StandaloneSettings : public juce::PropertySet, private juce::Timer
{
public:
    /** The largest settings file read: the largest state of the processor in base64 (about 1.4 MB)
        with the other values, with a wide margin. */
    static constexpr size_t maxFileBytes = 2 * 1024 * 1024;

    enum class Outcome { missing, read, refused, unreadable };

    /** Reads `file` once. With `millisecondsBeforeSaving` above 0 a change is saved that long after
        the last one, with 0 at once, below 0 only by `save` or `saveIfNeeded` (and when this goes). */
    explicit StandaloneSettings (const juce::File& file, int millisecondsBeforeSaving = 3000);
    ~StandaloneSettings() override;

    Outcome outcome() const noexcept { return result; }

    /** One line saying that the file was not used and what became of it, or empty when it was read or
        is missing. */
    const juce::String& report() const noexcept { return reportLine; }

    /** Writes every value, replacing the file in one step. False when it cannot be written or must not
        be (an unreadable file, or a refused one that could not be moved aside). */
    bool save();

    /** `save` when a value changed since the last save; true when nothing needed saving. */
    bool saveIfNeeded();

    bool needsToBeSaved() const noexcept { return needsWriting; }
    const juce::File& getFile() const noexcept { return file; }

    //==============================================================================
    /** The values of a settings file's text, or nothing when the text is refused, and then `problem`,
        when given, says why in a few words. */
    static std::optional<juce::StringPairArray> readText (const void* data, size_t size, std::string* problem = nullptr);

    /** The text of a settings file holding `values`, in the framework's format, that `readText` reads
        back; a value it could not read back is left out. */
    static std::string writeText (const juce::StringPairArray& values);

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    void read();
    void moveAside (int folder, const std::string& why);

    const juce::File file;
    const int millisecondsBeforeSaving;
    Outcome result = Outcome::missing;
    juce::String reportLine;
    bool writable = true;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSettings)
};
