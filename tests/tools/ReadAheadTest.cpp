// The render's read-ahead: one thread whatever the length, stretches handed over in order, and a
// request of another size or a failing source answered with an error, never an assertion.
#include "CommandLine.h"
#include "ReadAhead.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// On Linux, /proc/self/task holds one directory per thread of this process.
int threadsOfThisProcess()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** A source that numbers its samples, so that order and completeness show. */
struct Counter
{
    // Value of the next sample to hand out; it is also how many samples have been produced so far.
    int64_t next = 0;
    // Produces nothing past this count; the default is effectively endless.
    int64_t end = std::numeric_limits<int64_t>::max();
    std::atomic<int> calls { 0 };

    int operator() (float* const* into, int numSamples)
    {
        ++calls;
        // Clamps to what is left: with end 150 and next 128, a request for 64 yields 22.
        const int n = (int) std::min<int64_t> (numSamples, end - next);
        for (int i = 0; i < n; ++i)
        {
            // Left counts up and right counts down, so both channels can be checked for order.
            into[0][i] = (float) (next + i);
            into[1][i] = -(float) (next + i);
        }
        next += n;
        return n;
    }
};
} // namespace

TEST (ReadAhead, OneThreadHandsOverEveryStretchInOrder)
{
    // A sanitizer's runtime starts a thread of its own at the first thread the program makes: have it
    // made before counting.
    std::thread ([] {}).join();
    const int before = threadsOfThisProcess();
    Counter counter;
    // 64017 samples: 1000 full stretches of 64 and a last stretch of 17.
    const int64_t total = 1000 * 64 + 17;
    std::vector<float> left (64), right (64);
    float* into[] = { left.data(), right.data() };
    {
        // Two channels and stretches of 64, matching the reads below, over exactly total samples.
        vorn2::cli::ReadAhead readAhead ([&] (float* const* to, int n) { return counter (to, n); }, 2, 64, total);
        int64_t done = 0;
        while (done < total)
        {
            // Every request is 64 except the last, which is 17.
            const int asked = (int) std::min<int64_t> (64, total - done);
            ASSERT_EQ (readAhead.read (into, asked), asked);
            // The first left sample and the last right sample of each stretch show that nothing
            // was skipped or reordered.
            ASSERT_EQ (left[0], (float) done);
            ASSERT_EQ (right[(size_t) asked - 1], -(float) (done + asked - 1));
            done += asked;
            EXPECT_LE (threadsOfThisProcess(), before + 1) << "one reader thread, not one per stretch";
        }
        EXPECT_EQ (readAhead.read (into, 64), 0) << "nothing after the end";
    }
    // One source call per stretch (1000 of 64 plus one of 17) and none past the length.
    EXPECT_EQ (counter.calls.load(), 1001);
    // The ReadAhead has been destroyed by now, so its thread must be gone.
    EXPECT_EQ (threadsOfThisProcess(), before);
}

TEST (ReadAhead, AnInputThatEndsEarlyEndsTheStretches)
{
    Counter counter;
    // After 64 + 64 samples, only 150 - 128 = 22 remain.
    counter.end = 150;
    std::vector<float> left (64), right (64);
    float* into[] = { left.data(), right.data() };
    // The declared length is far beyond what the source gives, so the end comes from the source.
    vorn2::cli::ReadAhead readAhead ([&] (float* const* to, int n) { return counter (to, n); }, 2, 64, 1000000);
    EXPECT_EQ (readAhead.read (into, 64), 64);
    EXPECT_EQ (readAhead.read (into, 64), 64);
    EXPECT_EQ (readAhead.read (into, 64), 22);
    // The 22nd sample of the third stretch is 128 + 21 = 149.
    EXPECT_EQ (left[21], 149.0f);
    EXPECT_EQ (readAhead.read (into, 64), 0);
}

TEST (ReadAhead, ARequestOfAnotherSizeOrAFailingSourceIsAnError)
{
    Counter counter;
    std::vector<float> left (128), right (128);
    float* into[] = { left.data(), right.data() };
    {
        vorn2::cli::ReadAhead readAhead ([&] (float* const* to, int n) { return counter (to, n); }, 2, 64, 1000);
        EXPECT_THROW (readAhead.read (into, 128), vorn2::cli::RunError) << "a stretch of 64 where 128 were asked for";
        EXPECT_THROW (readAhead.read (into, 32), vorn2::cli::RunError) << "a stretch of 64 where 32 were asked for";
    }
    {
        // The source's own message must come out of read() unchanged.
        vorn2::cli::ReadAhead readAhead ([] (float* const*, int) -> int { throw vorn2::cli::RunError ("cannot read 'x': gone"); }, 2, 64, 1000);
        try
        {
            readAhead.read (into, 64);
            FAIL() << "the source's failure was not passed on";
        }
        catch (const vorn2::cli::RunError& e)
        {
            EXPECT_STREQ (e.what(), "cannot read 'x': gone");
        }
    }
}
