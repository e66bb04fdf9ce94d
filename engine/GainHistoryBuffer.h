#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

/** Carries the pump's gain values from the audio thread to the gain-curve display.

    The writer (the gain-curve generator, one push per sample) never waits: while a reader holds the
    buffer, pushed values go into a smaller overflow ring and are moved into the main ring, in order,
    by the next push that finds the buffer free. A reader reads only when something was pushed since
    the previous read, and holds the buffer for its whole read:

    @code
    if (history.tryBeginRead())
    {
        const float* ring = history.getHistory();      // historySize values
        const int newest = history.getReadIndex();    // newest position of the read window
        ...                                            // read backwards from newest, wrapping
        history.endRead();                             // advances the read index, then lets go
    }
    @endcode
*/
class GainHistoryBuffer
{
public:
    static constexpr int historySize = 96000;
    static constexpr int overflowSize = 48000;
    static constexpr int defaultReadStep = 1000;

    /** Both rings hold full gain (1.0), so a fresh history reads as a flat line at the top. */
    GainHistoryBuffer();

    /** The writer's operation, on the audio thread: never waits, never spins, never allocates. */
    void push (float value) noexcept;

    //==============================================================================
    /** Takes the buffer for a read if values were pushed since the previous read (or nothing has
        been read yet). True means the caller holds it and must call endRead(). */
    bool tryBeginRead() noexcept;

    /** The main ring, historySize values; to be read only between tryBeginRead() and endRead(). */
    const float* getHistory() const noexcept { return history.data(); }

    /** The newest position of the reader's window, 0 to historySize - 1. */
    int getReadIndex() const noexcept { return readIndex; }

    /** Positions the read index advances at each read. */
    int getReadStep() const noexcept { return readStep; }

    /** Advances the read index by the read step and ends the hold. */
    void endRead() noexcept;

    /** Takes the buffer to read the window of the latest read once more, whether or not values were
        pushed since: a newly opened display starts from the picture the last read showed. True
        (unless the writer holds the buffer) means the caller holds it and must call endPeek(), which
        leaves the read index where it is and the next tryBeginRead() as it would have been. The
        window of the latest read ends at getReadIndex() - getReadStep(), wrapped. */
    bool tryBeginPeek() noexcept;
    void endPeek() noexcept;

private:
    // The flag's three states. Only a reader moves it out of freeWithNewValues into held; only the
    // writer puts freeWithNewValues back, so a reader reads at most once per batch of pushes.
    enum State : std::uint8_t
    {
        freeWithNewValues = 0,
        held = 1,
        freeNothingNew = 2
    };

    // Writer only.
    std::int32_t writeIndex = 0;
    std::int32_t overflowWriteIndex = 0;

    // Written by the writer while it holds the flag; read by a reader while it holds it.
    std::vector<float> history;

    // Writer only.
    std::vector<float> overflow;
    bool overflowPending = false;

    // Reader only.
    std::int32_t readIndex = 0;
    std::int32_t readStep = defaultReadStep;
    std::uint8_t stateBeforePeek = freeWithNewValues;

    std::atomic<std::uint8_t> busy { freeWithNewValues };

    static_assert (std::atomic<std::uint8_t>::is_always_lock_free);
};
