/*
 * Copies each stretch the render thread hands over into one slot of a fixed ring and lets a single
 * writer thread pass the slots, in order, to the sink. Two counters under one mutex drive both
 * sides: handedOver counts slots filled by write(), written counts slots the sink has taken, and
 * either side's slot is its counter modulo the ring size. One condition variable wakes both sides.
 * The writer stops at the sink's first exception, which write() and finish() then rethrow, and the
 * destructor's stopping flag makes the writer quit with whatever is still pending.
 */
#include "WriteBehind.h"

#include "CommandLine.h"
#include "Interrupts.h"

#include <algorithm>
#include <string>

namespace vorn2::cli
{
// Zero or negative arguments are raised to 1, so the ring always has at least one buffer of at
// least one frame and one channel.
WriteBehind::WriteBehind (Sink s, int channels, int stretch, int depth)
    : sink (std::move (s)), stretchFrames (std::max (1, stretch)), stretches ((size_t) std::max (1, depth))
{
    for (auto& st : stretches)
    {
        // Every buffer is sized here, once, and never resized later, so the pointers taken just
        // below stay valid for the object's whole life.
        st.channels.assign ((size_t) std::max (1, channels), std::vector<float> ((size_t) stretchFrames));
        for (auto& channel : st.channels)
            st.pointers.push_back (channel.data());
    }
    writer = std::thread ([this] { run(); });
}

WriteBehind::~WriteBehind()
{
    {
        std::lock_guard<std::mutex> hold (lock);
        stopping = true;
        // A sink waiting on a stream that takes nothing more is woken to end.
        if (inSink)
            interrupts::cancelWaits();
    }
    changed.notify_all();
    writer.join();
}

void WriteBehind::run()
{
    for (;;)
    {
        const Stretch* stretch = nullptr;
        {
            std::unique_lock<std::mutex> hold (lock);
            // Stopping is tested before pending work, so stretches still waiting when the
            // destructor runs are never passed to the sink.
            changed.wait (hold, [this] { return stopping || written < handedOver; });
            if (stopping)
                return;
            // With depth 3, the fifth stretch (written = 4) is in slot 1, the same slot write()
            // filled when handedOver was 4.
            stretch = &stretches[(size_t) (written % stretches.size())];
            inSink = true;
        }

        std::exception_ptr failed;
        try
        {
            // Called outside the lock, so write() can fill other slots meanwhile; this slot is not
            // reused until written is raised below.
            sink (stretch->pointers.data(), stretch->frames);
        }
        catch (...)
        {
            failed = std::current_exception();
        }

        {
            std::lock_guard<std::mutex> hold (lock);
            inSink = false;
            ++written;
            failure = failed;
        }
        changed.notify_all();
        if (failed != nullptr)
            return;   // nothing is written after a failure
    }
}

void WriteBehind::write (const float* const* from, int numSamples)
{
    if (numSamples > stretchFrames)
        throw RunError ("the output is written behind in stretches of " + std::to_string (stretchFrames) + " samples, and "
                        + std::to_string (numSamples) + " came at once");

    Stretch* stretch = nullptr;
    {
        std::unique_lock<std::mutex> hold (lock);
        // There is room while fewer slots than the ring holds are handed over but unwritten: with
        // depth 3, handedOver 5 and written 2 means the ring is full, so this waits.
        changed.wait (hold, [this] { return failure != nullptr || handedOver - written < stretches.size(); });
        if (failure != nullptr)
            std::rethrow_exception (failure);
        // Tested after the wait and the failure check, so an empty call still reports a sink
        // failure but takes no slot.
        if (numSamples <= 0)
            return;
        stretch = &stretches[(size_t) (handedOver % stretches.size())];
    }

    // The buffer is the render thread's alone until it is counted as handed over.
    for (size_t c = 0; c < stretch->channels.size(); ++c)
        std::copy (from[c], from[c] + numSamples, stretch->channels[c].begin());
    stretch->frames = numSamples;

    {
        std::lock_guard<std::mutex> hold (lock);
        // Raising the counter under the lock publishes the copied samples and frame count to the
        // writer thread.
        ++handedOver;
    }
    changed.notify_all();
}

void WriteBehind::finish()
{
    std::unique_lock<std::mutex> hold (lock);
    // Returns at once when nothing is pending.
    changed.wait (hold, [this] { return failure != nullptr || written == handedOver; });
    if (failure != nullptr)
        std::rethrow_exception (failure);
}
} // namespace vorn2::cli
