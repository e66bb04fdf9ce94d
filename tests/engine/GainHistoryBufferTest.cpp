#include "GainHistoryBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int ringSize = GainHistoryBuffer::historySize;

/** Reads the value at `position` of the main ring while the caller holds the buffer. */
float at (const GainHistoryBuffer& history, int position)
{
    return history.getHistory()[position];
}

/** Pushes `count` values 0, 1, 2, ... (as floats) starting at `first`. */
void pushCounting (GainHistoryBuffer& history, int count, int first = 0)
{
    for (int i = 0; i < count; ++i)
        history.push (static_cast<float> (first + i));
}
} // namespace

TEST (GainHistoryBuffer, FreshBufferReadsFullGainEverywhereAndAllowsOneFirstRead)
{
    auto history = std::make_unique<GainHistoryBuffer>();

    ASSERT_TRUE (history->tryBeginRead()) << "the first read after creation needs no push";
    EXPECT_EQ (history->getReadIndex(), 0);
    EXPECT_EQ (history->getReadStep(), 1000);

    for (int i = 0; i < ringSize; ++i)
        ASSERT_EQ (at (*history, i), 1.0f) << "position " << i;

    history->endRead();
    EXPECT_EQ (history->getReadIndex(), 1000);
    EXPECT_FALSE (history->tryBeginRead()) << "nothing was pushed since the last read";
    EXPECT_EQ (history->getReadIndex(), 1000);
}

TEST (GainHistoryBuffer, ReaderReadsOnlyAfterNewPushes)
{
    auto history = std::make_unique<GainHistoryBuffer>();
    ASSERT_TRUE (history->tryBeginRead());
    history->endRead();

    // Three display ticks without a push: none of them reads or moves the read index.
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_FALSE (history->tryBeginRead()) << "tick " << tick;

    EXPECT_EQ (history->getReadIndex(), 1000);

    history->push (0.25f);
    ASSERT_TRUE (history->tryBeginRead());
    EXPECT_EQ (at (*history, 0), 0.25f);
    history->endRead();
    EXPECT_EQ (history->getReadIndex(), 2000);
    EXPECT_FALSE (history->tryBeginRead());
}

TEST (GainHistoryBuffer, MainRingWrapsAtItsEnd)
{
    auto history = std::make_unique<GainHistoryBuffer>();

    // After 95999 pushes the write index stands at 95999: the next push writes there, then 0.
    pushCounting (*history, ringSize - 1);
    history->push (-1.0f);
    history->push (-2.0f);

    ASSERT_TRUE (history->tryBeginRead());
    EXPECT_EQ (at (*history, ringSize - 2), static_cast<float> (ringSize - 2));
    EXPECT_EQ (at (*history, ringSize - 1), -1.0f);
    EXPECT_EQ (at (*history, 0), -2.0f);
    EXPECT_EQ (at (*history, 1), 1.0f);
    history->endRead();
}

TEST (GainHistoryBuffer, ReadIndexWrapsBackIntoTheRing)
{
    auto history = std::make_unique<GainHistoryBuffer>();

    // 95 reads bring the read index to 95000; the next ones to 96000 -> 0, then 1000.
    for (int read = 0; read < 97; ++read)
    {
        history->push (0.5f);
        ASSERT_TRUE (history->tryBeginRead());
        history->endRead();
    }

    EXPECT_EQ (history->getReadIndex(), 1000);
}

TEST (GainHistoryBuffer, PushesDuringAReadAreDivertedAndLandInOrderAfterIt)
{
    auto history = std::make_unique<GainHistoryBuffer>();
    pushCounting (*history, 10, 100); // positions 0..9 hold 100..109

    ASSERT_TRUE (history->tryBeginRead());
    history->push (-1.0f);
    history->push (-2.0f);
    history->push (-3.0f);

    // While the reader holds the buffer the ring does not change.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (at (*history, i), static_cast<float> (100 + i));

    EXPECT_EQ (at (*history, 10), 1.0f);
    history->endRead();

    EXPECT_FALSE (history->tryBeginRead()) << "diverted values are not in the ring yet";

    history->push (-4.0f);
    ASSERT_TRUE (history->tryBeginRead());
    EXPECT_EQ (at (*history, 10), -1.0f);
    EXPECT_EQ (at (*history, 11), -2.0f);
    EXPECT_EQ (at (*history, 12), -3.0f);
    EXPECT_EQ (at (*history, 13), -4.0f);
    EXPECT_EQ (at (*history, 14), 1.0f);
    history->endRead();

    // The overflow was emptied: the next push lands right after.
    history->push (-5.0f);
    ASSERT_TRUE (history->tryBeginRead());
    EXPECT_EQ (at (*history, 14), -5.0f);
    EXPECT_EQ (at (*history, 15), 1.0f);
    history->endRead();
}

TEST (GainHistoryBuffer, OverflowWrapsAndKeepsOnlyTheValuesSinceItsWrap)
{
    auto history = std::make_unique<GainHistoryBuffer>();

    ASSERT_TRUE (history->tryBeginRead());
    // 48000 diverted values fill overflow positions 0..47999 and bring its index back to 0; two
    // more overwrite positions 0 and 1.
    pushCounting (*history, GainHistoryBuffer::overflowSize, 1000);
    history->push (-1.0f);
    history->push (-2.0f);
    history->endRead();

    history->push (-3.0f);
    ASSERT_TRUE (history->tryBeginRead());
    EXPECT_EQ (at (*history, 0), -1.0f);
    EXPECT_EQ (at (*history, 1), -2.0f);
    EXPECT_EQ (at (*history, 2), -3.0f);
    EXPECT_EQ (at (*history, 3), 1.0f) << "the older diverted values are lost, not moved";
    history->endRead();
}

// The writer pushes a counter sequence as fast as it can while a reader keeps reading. Every read
// must see a consistent ring: walking back from the newest value, the counts fall by one at each
// position (a write during the read, a lost or a reordered value would break the run). At the end
// the whole tail of the sequence is in the ring. Run under ThreadSanitizer as well.
TEST (GainHistoryBuffer, TwoThreadsCounterSequenceStaysConsistent)
{
    auto history = std::make_unique<GainHistoryBuffer>();
    constexpr int total = 3 * ringSize + 12345;
    std::atomic<bool> writerDone { false };
    int readsTaken = 0;
    int inconsistentReads = 0;

    std::thread writer ([&]
    {
        for (int i = 1; i <= total; ++i)
            history->push (static_cast<float> (i));

        writerDone.store (true);
    });

    // Keep reading until the writer is done and a last read has seen everything.
    std::vector<float> snapshot (static_cast<size_t> (ringSize));

    while (! writerDone.load() || readsTaken == 0)
    {
        if (! history->tryBeginRead())
        {
            std::this_thread::yield();
            continue;
        }

        ++readsTaken;
        std::copy (history->getHistory(), history->getHistory() + ringSize, snapshot.begin());
        history->endRead(); // held only for the copy, so that few pushes are diverted

        // Find the newest value; walking back from it, counts must fall by one each step until the
        // initial 1.0 values or the start of the sequence.
        int newestPosition = 0;

        for (int i = 1; i < ringSize; ++i)
            if (snapshot[static_cast<size_t> (i)] > snapshot[static_cast<size_t> (newestPosition)])
                newestPosition = i;

        auto expected = snapshot[static_cast<size_t> (newestPosition)];

        for (int back = 0; back < ringSize && expected >= 2.0f; ++back)
        {
            const auto position = (newestPosition - back + ringSize) % ringSize;

            if (snapshot[static_cast<size_t> (position)] != expected)
            {
                ++inconsistentReads;
                break;
            }

            expected -= 1.0f;
        }
    }

    writer.join();

    EXPECT_EQ (inconsistentReads, 0) << "of " << readsTaken << " reads";

    // One last push moves anything still diverted; then the ring ends with the whole tail.
    history->push (static_cast<float> (total + 1));
    ASSERT_TRUE (history->tryBeginRead());
    const auto lastPosition = total % ringSize; // pushes so far: total + 1, the last at index total

    for (int back = 0; back < ringSize; ++back)
    {
        const auto position = (lastPosition - back + ringSize) % ringSize;
        ASSERT_EQ (history->getHistory()[position], static_cast<float> (total + 1 - back)) << "back " << back;
    }

    history->endRead();
}

TEST (GainHistoryBuffer, APeekReadsTheLatestWindowAgainWithoutUsingUpOrInventingNews)
{
    auto history = std::make_unique<GainHistoryBuffer>();
    pushCounting (*history, 3);
    ASSERT_TRUE (history->tryBeginRead());
    history->endRead();

    // Nothing new: a read is refused, a peek is not, and it leaves the read index and the refusal.
    ASSERT_FALSE (history->tryBeginRead());
    ASSERT_TRUE (history->tryBeginPeek());
    EXPECT_EQ (at (*history, 2), 2.0f);

    // A push while the peek holds the buffer is diverted, as during a read.
    history->push (7.0f);
    EXPECT_EQ (at (*history, 3), 1.0f);
    history->endPeek();
    EXPECT_EQ (history->getReadIndex(), 1000);
    EXPECT_FALSE (history->tryBeginRead());

    // The next push moves it in ahead of its own value, and the read that follows sees both.
    history->push (8.0f);
    ASSERT_TRUE (history->tryBeginRead());
    EXPECT_EQ (at (*history, 3), 7.0f);
    EXPECT_EQ (at (*history, 4), 8.0f);

    // While a read holds the buffer, a peek is refused; news from before a peek survives it.
    EXPECT_FALSE (history->tryBeginPeek());
    history->endRead();
    history->push (9.0f);
    ASSERT_TRUE (history->tryBeginPeek());
    history->endPeek();
    EXPECT_TRUE (history->tryBeginRead());
    history->endRead();
}
