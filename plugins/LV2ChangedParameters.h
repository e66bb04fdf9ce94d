// The LV2 client's record of the parameters the plug-in itself changed (from its window or its own
// code), which the client reports to the host as patch:Set at the end of the next block.
//
// The framework's client keeps a flag per parameter and walks every flag of every parameter at the end
// of every block to find the changed ones, with an atomic exchange per 32 flag bits: more than half of
// the client's own work in a block, for changes that come a few times a second at most. This record
// keeps the same flags and values, and one more flag that says whether any of them was set since the
// last walk, so that a block with no change costs one atomic load. What is reported, and when, is as
// before: every change noted before a block's walk is reported by that walk, one noted during the walk
// by that walk or the next.
//
// Set from any thread (the audio thread, the message thread), walked on the audio thread only. No
// allocation after construction, no lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vorn2::plugins
{
/** `FlagCache` is the framework's FlaggedFloatCache (its header has no include guard, so it is named
    where the client has it in scope rather than included here). */
template <typename FlagCache>
class LV2ChangedParameters
{
public:
    explicit LV2ChangedParameters (size_t numParameters) : cache (numParameters) {}

    void setValueAndBits (size_t index, float value, uint32_t bits)
    {
        cache.setValueAndBits (index, value, bits);
        anySet.store (true, std::memory_order_release);
    }

    void setBits (size_t index, uint32_t bits)
    {
        cache.setBits (index, bits);
        anySet.store (true, std::memory_order_release);
    }

    /** Calls back (index, value, bits) for every parameter with flags set, and clears them, as the
        framework's cache does; returns at once when nothing was set since the last call. */
    template <typename Callback>
    void ifSet (Callback&& callback)
    {
        // The flag is cleared before the flags are read: a change noted meanwhile sets it again and is
        // read by this walk or the next, never lost.
        if (! anySet.load (std::memory_order_acquire) || ! anySet.exchange (false, std::memory_order_acq_rel))
            return;

        cache.ifSet (std::forward<Callback> (callback));
    }

private:
    FlagCache cache;
    std::atomic<bool> anySet { false };
};
} // namespace vorn2::plugins
