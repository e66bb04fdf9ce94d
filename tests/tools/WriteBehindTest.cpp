// The render's write-behind: stretches reach the sink in order and whole on one thread of its own, the
// module's side waits only when the ring is full, and a failing sink or a signal ends the render's
// hand-overs with the sink's own error, never a hang.
#include "CommandLine.h"
#include "Interrupts.h"
#include "WriteBehind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/** What the sink saw and when, shared with the test's threads. */
struct Log
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;

    void add (std::string event)
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            events.push_back (std::move (event));
        }
        changed.notify_all();
    }

    template <class Condition>
    void waitUntil (Condition condition)
    {
        std::unique_lock<std::mutex> hold (lock);
        changed.wait (hold, [&] { return condition (events); });
    }

    bool has (const std::vector<std::string>& all, const std::string& event) const
    {
        return std::find (all.begin(), all.end(), event) != all.end();
    }

    /** Where the event stands in the log; past the end when it is not there. */
    size_t indexOf (const std::string& event)
    {
        std::lock_guard<std::mutex> hold (lock);
        return (size_t) (std::find (events.begin(), events.end(), event) - events.begin());
    }

    size_t size()
    {
        std::lock_guard<std::mutex> hold (lock);
        return events.size();
    }
};

/** A gate the sink waits at until the test opens it. */
struct Gate
{
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;

    void wait()
    {
        std::unique_lock<std::mutex> hold (lock);
        changed.wait (hold, [this] { return open; });
    }

    void openIt()
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            open = true;
        }
        changed.notify_all();
    }
};

/** A stretch of two channels numbered from `first`: left counts up, right down. */
struct Numbered
{
    std::vector<float> left, right;
    float* pointers[2];

    Numbered (int64_t first, int frames) : left ((size_t) frames), right ((size_t) frames), pointers { left.data(), right.data() }
    {
        for (int i = 0; i < frames; ++i)
        {
            left[(size_t) i] = (float) (first + i);
            right[(size_t) i] = -(float) (first + i);
        }
    }
};
} // namespace

TEST (WriteBehind, EveryStretchReachesTheSinkInOrderOnAThreadOfItsOwn)
{
    const auto caller = std::this_thread::get_id();
    std::vector<float> left, right;
    bool onOtherThread = true;
    int calls = 0;

    // Stretches of every length up to the ring's, the last one short, many times round the ring.
    const int stretch = 64;
    int64_t total = 0;
    {
        vorn2::cli::WriteBehind writeBehind ([&] (const float* const* from, int n)
                                             {
                                                 ++calls;
                                                 onOtherThread = onOtherThread && std::this_thread::get_id() != caller;
                                                 left.insert (left.end(), from[0], from[0] + n);
                                                 right.insert (right.end(), from[1], from[1] + n);
                                             },
                                             2, stretch, 3);
        for (int round = 0; round < 200; ++round)
        {
            const int n = round == 199 ? 17 : 1 + (round * 37) % stretch;
            Numbered data (total, n);
            writeBehind.write (data.pointers, n);   // the caller's buffer is free again at once
            std::fill (data.left.begin(), data.left.end(), -1.0f);
            total += n;
        }
        writeBehind.finish();
        EXPECT_EQ (calls, 200);
    }

    ASSERT_EQ ((int64_t) left.size(), total);
    ASSERT_EQ ((int64_t) right.size(), total);
    for (int64_t i = 0; i < total; ++i)
    {
        ASSERT_EQ (left[(size_t) i], (float) i) << "sample " << i;
        ASSERT_EQ (right[(size_t) i], -(float) i) << "sample " << i;
    }
    EXPECT_TRUE (onOtherThread);
}

TEST (WriteBehind, TheRenderWaitsOnlyWhenTheRingIsFull)
{
    const int depth = 3;
    Log log;
    Gate gate;
    int calls = 0;
    vorn2::cli::WriteBehind writeBehind ([&] (const float* const* from, int)
                                         {
                                             if (calls++ == 0)
                                             {
                                                 log.add ("sink holds the first stretch");
                                                 gate.wait();
                                             }
                                             log.add ("sink wrote stretch " + std::to_string ((int) from[0][0]));
                                         },
                                         2, 8, depth);

    // The sink holds the first stretch; the ring takes `depth` in all (the one in the sink among
    // them) without a wait, and the next hand-over waits until the sink has written one.
    std::thread render ([&]
    {
        for (int k = 0; k <= depth; ++k)
        {
            Numbered data (k, 8);
            writeBehind.write (data.pointers, 8);
            log.add ("handed over stretch " + std::to_string (k));
        }
    });

    log.waitUntil ([&] (const auto& events)
    {
        return log.has (events, "sink holds the first stretch") && log.has (events, "handed over stretch " + std::to_string (depth - 1));
    });
    log.add ("gate opened");
    gate.openIt();
    render.join();
    writeBehind.finish();

    EXPECT_LT (log.indexOf ("handed over stretch " + std::to_string (depth - 1)), log.indexOf ("gate opened"));
    EXPECT_GT (log.indexOf ("handed over stretch " + std::to_string (depth)), log.indexOf ("sink wrote stretch 0"))
        << "a hand-over into a full ring returned before the sink freed a buffer";
    for (int k = 0; k <= depth; ++k)
        EXPECT_LT (log.indexOf ("sink wrote stretch " + std::to_string (k)), log.size());
}

TEST (WriteBehind, TheSinksFailureEndsTheHandOversAndNothingIsWrittenAfterIt)
{
    struct Case
    {
        const char* what;
        int failingStretch;   // the sink throws on this one
        int handedOver;       // stretches handed over before finish()
    };
    const Case cases[] = {
        { "a failure seen at a later hand-over", 1, 12 },
        { "a failure seen at finish()", 2, 3 },
        { "a failure on the last stretch", 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int calls = 0;
        std::string thrown;
        {
            vorn2::cli::WriteBehind writeBehind ([&] (const float* const*, int)
                                                 {
                                                     if (calls++ == c.failingStretch)
                                                         throw vorn2::cli::RunError ("cannot write 'out.wav': No space left on device");
                                                 },
                                                 2, 8, 2);
            try
            {
                Numbered data (0, 8);
                for (int k = 0; k < c.handedOver; ++k)
                    writeBehind.write (data.pointers, 8);
                writeBehind.finish();
            }
            catch (const vorn2::cli::RunError& e)
            {
                thrown = e.what();
            }
        }
        EXPECT_EQ (thrown, "cannot write 'out.wav': No space left on device");
        EXPECT_EQ (calls, c.failingStretch + 1) << "the sink was called after it failed";
    }
}

TEST (WriteBehind, AFailureWakesAHandOverWaitingOnAFullRing)
{
    Gate gate;
    Log log;
    vorn2::cli::WriteBehind writeBehind ([&] (const float* const*, int)
                                         {
                                             log.add ("sink entered");
                                             gate.wait();
                                             throw vorn2::cli::RunError ("its reader went away before the end");
                                         },
                                         1, 8, 1);
    std::vector<float> samples (8, 0.5f);
    const float* from[] = { samples.data() };
    writeBehind.write (from, 8);
    log.waitUntil ([&] (const auto& events) { return log.has (events, "sink entered"); });

    std::string thrown;
    std::thread render ([&]
    {
        try
        {
            writeBehind.write (from, 8);   // the ring of one is full: this waits for the sink
        }
        catch (const vorn2::cli::RunError& e)
        {
            thrown = e.what();
        }
    });
    gate.openIt();
    render.join();
    EXPECT_EQ (thrown, "its reader went away before the end");
}

TEST (WriteBehind, AStretchLongerThanTheRingsBuffersIsAnError)
{
    int calls = 0;
    vorn2::cli::WriteBehind writeBehind ([&] (const float* const*, int) { ++calls; }, 1, 8, 2);
    std::vector<float> samples (9, 0.0f);
    const float* from[] = { samples.data() };
    EXPECT_THROW (writeBehind.write (from, 9), vorn2::cli::RunError);
    writeBehind.finish();
    EXPECT_EQ (calls, 0);
}

namespace
{
/** A pipe that nobody reads, filled up: a sink that writes into it waits as on a stalled reader. */
struct StalledPipe
{
    int ends[2] = { -1, -1 };

    StalledPipe()
    {
        if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        std::vector<char> bytes (1 << 16);
        while (::write (ends[1], bytes.data(), bytes.size()) > 0) {}
    }

    ~StalledPipe()
    {
        for (const int end : ends)
            if (end >= 0)
                ::close (end);
    }
};

/** In a process of its own (signals and ended waits are the whole process's): hands stretches to a
    sink stalled on a pipe, then `stop` ends the wait; prints what the hand-overs threw. */
template <class Stop>
void handOverToAStalledSink (Stop stop)
{
    vorn2::cli::interrupts::install();
    StalledPipe pipe;
    Log log;
    std::string thrown = "nothing";
    {
        vorn2::cli::WriteBehind writeBehind ([&] (const float* const*, int)
                                             {
                                                 log.add ("sink waits");
                                                 vorn2::cli::interrupts::waitFor (pipe.ends[1], POLLOUT);
                                             },
                                             1, 8, 1);
        std::vector<float> samples (8, 0.5f);
        const float* from[] = { samples.data() };
        try
        {
            writeBehind.write (from, 8);
            log.waitUntil ([&] (const auto& events) { return log.has (events, "sink waits"); });
            thrown = stop (writeBehind, from);
        }
        catch (const vorn2::cli::Interrupted& e)
        {
            thrown = std::string ("Interrupted: ") + e.what();
        }
    }
    std::fprintf (stderr, "threw %s\n", thrown.c_str());
    std::fflush (stderr);
    std::_Exit (0);
}
} // namespace

TEST (WriteBehindDeathTest, ASignalEndsASinkStalledOnAStreamAndTheHandOverWaitingForIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (handOverToAStalledSink ([] (vorn2::cli::WriteBehind& writeBehind, const float* const* from)
                                         {
                                             // The ring of one is full: the signal must end the wait through the sink.
                                             std::thread signaller ([] { ::kill (::getpid(), SIGINT); });
                                             signaller.detach();
                                             writeBehind.write (from, 8);
                                             return std::string ("no error");
                                         }),
                 testing::ExitedWithCode (0), "threw Interrupted: interrupted by SIGINT");
}

TEST (WriteBehindDeathTest, DroppingTheWriterEndsASinkStalledOnAStream)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The render failed elsewhere: the writer is dropped while its sink waits, and must not hang.
    EXPECT_EXIT (handOverToAStalledSink ([] (vorn2::cli::WriteBehind&, const float* const*) { return std::string ("dropped"); }),
                 testing::ExitedWithCode (0), "threw dropped");
}
