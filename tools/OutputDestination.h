#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn2::cli
{
/** Where one output of the command goes (`--out`, `--state-out`, `--screenshot`), checked and opened
    when it is made, so that every destination is known to be writable before any work starts.

    - A regular file, or a name not yet taken, is written to a temporary file in the same folder that
      replaces it whole when committed; a file replaced keeps its permissions. Nothing is left when the
      destination is dropped uncommitted.
    - A link is followed, and the file it names is replaced in that file's own folder.
    - A character device or a FIFO is written straight into, as sox and ffmpeg do (opening a FIFO waits
      for its reader; the wait ends when the command is interrupted).
    - Anything else (a folder, a block device, a socket) is refused.
    - Standard output is written straight into, whatever it is but a terminal.

    Waits on a FIFO or a pipe end when the command is interrupted (Interrupted is thrown). Every failure
    throws RunError with one line naming the path; a reader that goes away is one of them. */
class OutputDestination
{
public:
    explicit OutputDestination (const juce::File& path);

    struct StandardOutput {};
    explicit OutputDestination (StandardOutput);

    ~OutputDestination();

    OutputDestination (const OutputDestination&) = delete;
    OutputDestination& operator= (const OutputDestination&) = delete;

    /** Appends bytes (buffered). */
    void write (const void* data, size_t bytes);

    /** The bytes appended so far. */
    int64_t size() const noexcept { return appended; }

    /** Writes over bytes already appended, or reads them back; only where the output is a temporary
        file (not writesStraightThrough()). */
    void writeAt (int64_t offset, const void* data, size_t bytes);
    size_t readAt (int64_t offset, void* into, size_t bytes);

    /** Writes out what is buffered and puts the output in place: a temporary file is synced and renamed
        over its target; a device or FIFO is closed. Nothing may be written after it. */
    void commit();

    /** True when the bytes go straight into a device or FIFO (there is nothing to take back). */
    bool writesStraightThrough() const noexcept { return temporaryPath.empty(); }

private:
    void open();
    void openFifo();
    void flushBuffer();
    void startWriteBack();
    [[noreturn]] void fail (const std::string& why) const;

    std::string shownName;      // the path as the user gave it, for messages
    std::string targetPath;     // the regular file replaced at the end (links followed)
    std::string temporaryPath;  // empty when writing straight through
    int descriptor = -1;
    bool closeDescriptor = true;
    std::vector<char> buffer;
    int64_t appended = 0;
    int64_t writeBackStart = 0;  // where the bytes not yet sent on to the disk begin
    bool committed = false;
};

/** Writes a whole file through an OutputDestination: replaced whole or not at all, or written into a
    device or FIFO. Throws RunError. */
void writeWholeOutput (const juce::File& path, const void* data, size_t bytes);
} // namespace vorn2::cli
