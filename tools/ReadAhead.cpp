/*
 * Fills fixed-size stretches of audio from a source callback on a thread of its own, so the render
 * takes them in order without waiting on the input. A pool of depth stretches moves between two
 * lists under one mutex: run takes one from empty, fills it outside the lock and appends it to
 * made; read takes the oldest from made, copies it out and gives it back to empty. One condition
 * variable wakes both sides. A source exception or a short stretch marks the last stretch and ends
 * the thread; the destructor stops it early.
 */
#include "ReadAhead.h"

#include "CommandLine.h"
#include "Interrupts.h"

#include <algorithm>
#include <string>

namespace vorn2::cli
{
// Stretch and depth below 1 are raised to 1, so there is always at least one buffer of at least
// one frame.
ReadAhead::ReadAhead (Source s, int channels, int stretch, int64_t total, int depth)
    : source (std::move (s)), stretchFrames (std::max (1, stretch)), totalFrames (total), stretches ((size_t) std::max (1, depth))
{
    for (auto& st : stretches)
    {
        // Each channel buffer is sized once here and never resized, so the pointers taken next
        // stay valid for the object's life.
        st.channels.assign ((size_t) channels, std::vector<float> ((size_t) stretchFrames));
        for (auto& channel : st.channels)
            st.pointers.push_back (channel.data());
        empty.push_back (&st);
    }
    // The thread starts last, once every stretch is in the empty list.
    reader = std::thread ([this] { run(); });
}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard<std::mutex> hold (lock);
        stopping = true;
        // A source waiting on a stream that has nothing to give is woken to end.
        if (inSource)
            interrupts::cancelWaits();
    }
    changed.notify_all();
    reader.join();
}

void ReadAhead::run()
{
    int64_t done = 0;
    for (;;)
    {
        Stretch* stretch = nullptr;
        {
            std::unique_lock<std::mutex> hold (lock);
            changed.wait (hold, [this] { return stopping || ! empty.empty(); });
            if (stopping)
                break;
            stretch = empty.back();
            empty.pop_back();
            inSource = true;
        }

        // With stretches of 4096 frames, a total of 10000 and 8192 done, wanted is 1808; once done
        // reaches the total it is 0.
        const int wanted = (int) std::min<int64_t> (stretchFrames, totalFrames - done);
        stretch->failure = nullptr;
        stretch->frames = 0;
        try
        {
            // A negative count is taken as 0 and one above wanted is cut to wanted.
            stretch->frames = wanted > 0 ? std::clamp (source (stretch->pointers.data(), wanted), 0, wanted) : 0;
            done += stretch->frames;
            // A stretch shorter than asked for means the input ended early.
            stretch->last = stretch->frames < wanted || done >= totalFrames;
        }
        catch (...)
        {
            stretch->failure = std::current_exception();
            stretch->last = true;
        }

        {
            std::lock_guard<std::mutex> hold (lock);
            inSource = false;
            made.push_back (stretch);
            // Set under the lock with the push, so read, woken by the notify below, sees the
            // stretch and whether it is the last.
            finished = stretch->last;
        }
        changed.notify_all();
        if (stretch->last)
            break;
    }

    std::lock_guard<std::mutex> hold (lock);
    finished = true;
    changed.notify_all();
}

int ReadAhead::read (float* const* into, int numSamples)
{
    Stretch* stretch = nullptr;
    {
        std::unique_lock<std::mutex> hold (lock);
        changed.wait (hold, [this] { return ! made.empty() || finished; });
        // Nothing left and the reader done: 0 frames mark the end.
        if (made.empty())
            return 0;
        stretch = made.front();
        made.pop_front();
    }

    const auto giveBack = [this, stretch]
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            empty.push_back (stretch);
        }
        changed.notify_all();
    };

    if (stretch->failure != nullptr)
    {
        const auto failure = stretch->failure;
        giveBack();
        std::rethrow_exception (failure);
    }

    const int frames = stretch->frames;
    // Each stretch must match the block asked for, except the last, which may be shorter: 1808
    // frames for a block of 4096 is accepted, 4096 for a block of 1024 is not.
    if (frames > numSamples || (frames < numSamples && ! stretch->last))
    {
        giveBack();
        throw RunError ("the input was read ahead in stretches of " + std::to_string (frames) + " samples where the render asked for "
                        + std::to_string (numSamples));
    }

    for (size_t c = 0; c < stretch->channels.size(); ++c)
        std::copy (stretch->channels[c].begin(), stretch->channels[c].begin() + frames, into[c]);
    giveBack();
    return frames;
}
} // namespace vorn2::cli
