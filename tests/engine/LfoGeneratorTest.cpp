#include "LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
/** One generator with the transport it reads, outside the processor. */
struct Rig
{
    double tempo = 120.0;
    float position = 0.0f;
    bool playing = true;
    GainHistoryBuffer history;
    LFO lfo { &tempo, &position, &playing, &history };
    juce::AudioBuffer<float> buffer { 2, 4096 };

    explicit Rig (double sampleRate, int maxBlock = 4096)
    {
        lfo.prepare ({ sampleRate, static_cast<juce::uint32> (maxBlock), 2 });
        lfo.attackAngleStart = 0.1f;
        lfo.attackAngleEnd = 1.0f;
        lfo.releaseAngleStart = 0.1f;
        lfo.releaseAngleEnd = 1.0f;
    }

    void setFree (float hertz)
    {
        lfo.syncOn = false;
        lfo.rateHz = hertz;
    }

    void setSync (int divisionIndex)
    {
        lfo.syncOn = true;
        lfo.syncIndex = static_cast<float> (divisionIndex);
    }

    /** Processes n samples of a constant 1 (so the output is the gain) and returns channel 0. */
    std::vector<float> run (int n, float input = 1.0f)
    {
        buffer.setSize (2, n, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), input, n);

        juce::dsp::AudioBlock<float> block (buffer);
        lfo.process (juce::dsp::ProcessContextReplacing<float> (block));
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + n };
    }

    /** Runs blocks with the host position advancing as the tempo says. */
    void runPlaying (int blocks, int n, double sampleRate)
    {
        for (int b = 0; b < blocks; ++b)
        {
            run (n);
            position = static_cast<float> (position + n * tempo / 60.0 / sampleRate);
        }
    }

    /** Empties the history's "new values" state: a read now, so that the next read needs a push. */
    void consumeHistory()
    {
        if (history.tryBeginRead())
            history.endRead();
    }
};

struct PeriodRow
{
    double sampleRate;
    bool sync;
    double tempo;
    float rateOrDivision;
    float position;
    int expectedPeriod;
    int expectedPhase;
};
} // namespace

TEST (LfoGenerator, PeriodAndBlockStartPhaseFollowRateTempoDivisionAndPosition)
{
    // Free rows start at phase 0 and run on; synced rows take their phase from the position (the
    // transport stands, so the phase stays where the block start put it).
    const PeriodRow rows[] = {
        { 48000, false, 120, 5.0f, 0.0f, 9600, 0 },
        { 48000, false, 120, 20.0f, 0.0f, 2400, 0 },
        { 44100, false, 120, 0.5f, 0.0f, 88200, 0 },
        { 48000, false, 120, 0.37f, 0.0f, 129729, 0 },
        { 192000, false, 120, 0.01f, 0.0f, 19200000, 0 },
        { 48000, true, 120, 3, 10.25f, 24000, 6000 },     // "1/4"
        { 48000, true, 120, 5, 10.25f, 96000, 54000 },    // "1": 0.5625 of the bar
        { 48000, true, 120, 1, 10.3f, 6000, 300 },        // "1/16": scaled domain
        { 48000, true, 120, 1, 0.09375f, 6000, 562 },     // 562.5 rounds to even
        { 48000, true, 90, 2, 3.3f, 16000, 4800 },        // "1/8"
        { 48000, true, 120, 0, 0.0625f, 3000, 188 },      // "1/32"
        { 44100, true, 174, 8, 40.5f, 486620, 129258 },   // "8"
        { 48000, true, 120, 4, -1.5f, 48000, -36000 },    // pre-roll: negative phase
        { 96000, true, 60, 7, 100.0f, 1536000, 384000 },  // "4"
    };

    for (const auto& row : rows)
    {
        Rig rig (row.sampleRate);
        rig.tempo = row.tempo;
        rig.position = row.position;
        rig.playing = false;

        if (row.sync)
            rig.setSync (static_cast<int> (row.rateOrDivision));
        else
            rig.setFree (row.rateOrDivision);

        rig.run (row.sync ? 256 : 1);

        EXPECT_EQ (rig.lfo.getPeriod(), row.expectedPeriod) << "row " << &row - rows;
        EXPECT_EQ (rig.lfo.getHalfPeriod(), row.expectedPeriod / 2) << "row " << &row - rows;
        EXPECT_EQ (rig.lfo.getPhase(), row.expectedPhase + (row.sync ? 0 : 1)) << "row " << &row - rows;
    }
}

TEST (LfoGenerator, SyncedPhaseAdvancesWithinABlockWhilePlaying)
{
    Rig rig (48000);
    rig.setSync (3);
    rig.position = 10.25f;
    rig.run (480);
    EXPECT_EQ (rig.lfo.getPhase(), 6480);

    // "1/16": a quarter step per sample in the domain that wraps at 1500.
    Rig shortDivision (48000);
    shortDivision.setSync (1);
    shortDivision.position = 10.3f;
    shortDivision.run (480);
    EXPECT_EQ (shortDivision.lfo.getPhase(), 420);
}

TEST (LfoGenerator, FirstBlockFadesFromAnEqualCurveExceptAtDivisionZero)
{
    Rig free (48000);
    free.setFree (5.0f);
    free.run (64);
    EXPECT_TRUE (free.lfo.isCrossfading());
    EXPECT_EQ (free.lfo.getPendingPeriod(), 9600);

    Rig shortest (48000);
    shortest.setSync (0);
    shortest.run (64);
    EXPECT_FALSE (shortest.lfo.isCrossfading());
    EXPECT_EQ (shortest.lfo.getPeriod(), 3000);
}

class LfoCrossfade : public ::testing::TestWithParam<int>
{
};

// Free mode at 48 kHz, 5 Hz -> 2 Hz at phase 4800: the pending curve (period 24000) starts at 12000,
// and the 13 blocks after the change mix the two curves with weights 1 - x and x, x = 0 .. 0.96,
// whatever the block length; the 14th block plays the new curve alone. The expected gains come
// from two twin generators that went through the same blocks and are then driven sample by sample,
// one per curve: each curve smooths on its own, the new one starting from where the old one stood.
TEST_P (LfoCrossfade, ThirteenBlocksMixTheCurvesThenTheNewOneTakesOver)
{
    const int blockSize = GetParam();
    Rig rig (48000), twin (48000), pendingTwin (48000);

    for (auto* r : { &rig, &twin, &pendingTwin })
    {
        r->setFree (5.0f);
        r->lfo.depth = 0.8f;
        r->lfo.attackBias = 0.9f;
        r->lfo.releaseBias = 0.3f;

        for (int b = 0; b < 110; ++b) // 52800 samples: the first fade and the depth glide are over
            r->run (480);
    }

    ASSERT_EQ (rig.lfo.getPhase(), 4800);
    ASSERT_EQ (rig.lfo.getPeriod(), 9600);
    ASSERT_FALSE (rig.lfo.isCrossfading());

    rig.lfo.rateHz = 2.0f;
    double phase = 4800.0, pendingPhase = 12000.0;
    float x = 0.0f;

    for (int block = 0; block < 13; ++block)
    {
        const auto out = rig.run (blockSize);
        ASSERT_TRUE (rig.lfo.isCrossfading()) << "block " << block;
        ASSERT_EQ (rig.lfo.getPendingPeriod(), 24000);
        EXPECT_NEAR (rig.lfo.getCrossfadeAmount(), block == 12 ? 0.0f : x + 0.08f, 1e-6f);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto gain = twin.lfo.generateSample (phase, 1.0, 9600, 4800, 0.8f);
            const auto pendingGain = pendingTwin.lfo.generateSample (pendingPhase, 1.0, 24000, 12000, 0.8f);
            ASSERT_NEAR (out[static_cast<size_t> (i)], gain * (1.0f - x) + pendingGain * x, 1e-6f)
                << "block " << block << " sample " << i << " weight " << x;
        }

        x += 0.08f;
    }

    // The 14th block commits: the new curve alone, from where the pending one stood.
    const auto out = rig.run (blockSize);
    EXPECT_FALSE (rig.lfo.isCrossfading());
    EXPECT_EQ (rig.lfo.getPeriod(), 24000);
    EXPECT_EQ (rig.lfo.getHalfPeriod(), 12000);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (out[static_cast<size_t> (i)], pendingTwin.lfo.generateSample (pendingPhase, 1.0, 24000, 12000, 0.8f), 1e-6f) << i;

    EXPECT_EQ (rig.lfo.getPhase(), static_cast<int> (pendingPhase));
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, LfoCrossfade, ::testing::Values (32, 2048));

TEST (LfoGenerator, ChangeDuringAFadeStartsTheNextFadeRightAfterTheCommit)
{
    Rig rig (48000);
    rig.setFree (5.0f);

    for (int b = 0; b < 20; ++b)
        rig.run (256);

    rig.lfo.rateHz = 2.0f;
    rig.run (256);

    for (int b = 0; b < 5; ++b)
        rig.run (256);

    rig.lfo.rateHz = 10.0f; // taken only after the running fade commits

    for (int b = 0; b < 7; ++b)
    {
        rig.run (256);
        ASSERT_EQ (rig.lfo.getPendingPeriod(), 24000) << b;
    }

    rig.run (256); // the commit, and at once the next fade from the committed period
    EXPECT_EQ (rig.lfo.getPeriod(), 24000);
    EXPECT_TRUE (rig.lfo.isCrossfading());
    EXPECT_EQ (rig.lfo.getPendingPeriod(), 4800);
}

TEST (LfoGenerator, UnusableTempoLeavesBlockHistoryAndCurveUntouched)
{
    const double tempos[] = { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() };

    for (const bool sync : { false, true })
    {
        for (const auto tempo : tempos)
        {
            Rig rig (48000);
            sync ? rig.setSync (3) : rig.setFree (5.0f);
            rig.runPlaying (5, 300, 48000);
            rig.consumeHistory();

            const auto phase = rig.lfo.getPhase();
            const auto amount = rig.lfo.getCrossfadeAmount();
            rig.tempo = tempo;
            rig.lfo.rateHz = 7.0f;
            rig.lfo.syncIndex = 5.0f;

            for (const auto value : rig.run (300, 0.3f))
                ASSERT_EQ (value, 0.3f) << "tempo " << tempo;

            EXPECT_FALSE (rig.history.tryBeginRead()) << "nothing may enter the history at tempo " << tempo;
            EXPECT_EQ (rig.lfo.getPhase(), phase);
            EXPECT_EQ (rig.lfo.getCrossfadeAmount(), amount) << "a rejected block must not advance a fade";
        }
    }
}

TEST (LfoGenerator, StoppedTransportInSyncPassesTheBlockAndWritesFullGain)
{
    Rig rig (48000);
    rig.setSync (3);
    rig.lfo.depth = 1.0f;
    rig.runPlaying (40, 512, 48000); // past the first fade
    ASSERT_FALSE (rig.lfo.isCrossfading());

    rig.playing = false;
    rig.consumeHistory();

    for (int b = 0; b < 3; ++b)
        for (const auto value : rig.run (512, 0.7f))
            ASSERT_EQ (value, 0.7f);

    ASSERT_TRUE (rig.history.tryBeginRead());
    const auto* ring = rig.history.getHistory();
    const auto newest = (40 * 512 + 3 * 512 - 1) % GainHistoryBuffer::historySize;

    for (int back = 0; back < 3 * 512; ++back)
        ASSERT_EQ (ring[newest - back], 1.0f) << back;

    EXPECT_NE (ring[newest - 3 * 512], 1.0f) << "the playing blocks before pumped";
    rig.history.endRead();

    // The next block re-derives the phase from the (unchanged) position.
    rig.position = 20.5f;
    rig.run (64, 0.7f);
    EXPECT_EQ (rig.lfo.getPhase(), 12000);
}

// A fade that began in free mode finishes in free mode even when sync is switched on meanwhile
// (its rate in hertz never indexes the division table); the switch then counts as a rate change.
TEST (LfoGenerator, SyncSwitchedOnMidFadeFinishesTheFreeFadeThenFadesToTheDivision)
{
    Rig rig (48000);
    rig.setFree (5.0f);
    rig.lfo.depth = 1.0f;
    rig.runPlaying (20, 512, 48000);

    rig.lfo.rateHz = 20.0f; // hertz far beyond the table's nine entries
    rig.runPlaying (3, 512, 48000);
    rig.setSync (8);

    for (int b = 0; b < 10; ++b)
    {
        rig.runPlaying (1, 512, 48000);
        ASSERT_EQ (rig.lfo.getPendingPeriod(), 2400) << "the free fade goes on, block " << b;
    }

    rig.runPlaying (1, 512, 48000);
    EXPECT_EQ (rig.lfo.getPeriod(), 2400);
    EXPECT_TRUE (rig.lfo.isCrossfading());
    EXPECT_EQ (rig.lfo.getPendingPeriod(), 768000); // "8" at 120 BPM

    rig.runPlaying (13, 512, 48000);
    EXPECT_EQ (rig.lfo.getPeriod(), 768000);
    EXPECT_FALSE (rig.lfo.isCrossfading());

    // A switch back to free mode at 8 Hz against division 8: still a change.
    rig.setFree (8.0f);
    rig.runPlaying (1, 512, 48000);
    EXPECT_TRUE (rig.lfo.isCrossfading());
    EXPECT_EQ (rig.lfo.getPendingPeriod(), 6000);
}

TEST (LfoGenerator, SyncedCurveFollowsTempoChangesWithoutSnappingBack)
{
    constexpr double sampleRate = 48000;
    constexpr int n = 512;
    Rig rig (sampleRate);
    rig.setSync (3);
    rig.position = 3.0f;
    rig.runPlaying (30, n, sampleRate);
    ASSERT_EQ (rig.lfo.getPeriod(), 24000);

    // A tempo ramp from 120 to 150 BPM, then a jump to 90: the period follows at every block, and
    // each block starts where the previous one ended (as a fraction of the cycle).
    auto previousEnd = rig.lfo.getPhase() / static_cast<double> (rig.lfo.getPeriod());

    for (int b = 0; b < 60; ++b)
    {
        rig.tempo = b < 59 ? 120.0 + b * 0.5 : 90.0;
        rig.runPlaying (1, n, sampleRate);

        const auto period = rig.lfo.getPeriod();
        ASSERT_EQ (period, static_cast<int> (sampleRate / (rig.tempo / 60.0))) << "block " << b;

        const auto end = rig.lfo.getPhase();

        if (end >= n) // no wrap inside this block
        {
            const auto start = (end - n) / static_cast<double> (period);
            EXPECT_NEAR (start, previousEnd, 2.0 / period) << "block " << b << " tempo " << rig.tempo;
        }

        previousEnd = end / static_cast<double> (period);
    }
}

TEST (LfoGenerator, NewSampleRateKeepsRateAndPlaceInTheCycle)
{
    Rig rig (44100);
    rig.setFree (5.0f);

    for (int b = 0; b < 14; ++b)
        rig.run (441);

    ASSERT_EQ (rig.lfo.getPeriod(), 8820);
    ASSERT_EQ (rig.lfo.getPhase(), 6174);

    rig.lfo.prepare ({ 96000.0, 4096, 2 });
    EXPECT_EQ (rig.lfo.getPeriod(), 19200);
    EXPECT_EQ (rig.lfo.getHalfPeriod(), 9600);
    EXPECT_EQ (rig.lfo.getPhase(), 13440);

    // A fade in progress is rescaled too: 5 -> 2 Hz at 96 kHz, then back to 44.1 kHz.
    rig.lfo.rateHz = 2.0f;
    rig.run (960);
    ASSERT_EQ (rig.lfo.getPendingPeriod(), 48000);
    const auto pendingFraction = rig.lfo.getPendingPhase() / 48000.0;
    rig.lfo.prepare ({ 44100.0, 4096, 2 });
    EXPECT_EQ (rig.lfo.getPeriod(), 8820);
    EXPECT_EQ (rig.lfo.getPendingPeriod(), 22050);
    EXPECT_NEAR (rig.lfo.getPendingPhase() / 22050.0, pendingFraction, 1.0 / 22050);
    EXPECT_TRUE (rig.lfo.isCrossfading());

    // The same sample rate again changes nothing.
    const auto phase = rig.lfo.getPhase();
    rig.lfo.prepare ({ 44100.0, 4096, 2 });
    EXPECT_EQ (rig.lfo.getPeriod(), 8820);
    EXPECT_EQ (rig.lfo.getPhase(), phase);
}

TEST (LfoGenerator, WildTransportValuesKeepGainsFiniteAndPeriodsInBounds)
{
    const float positions[] = { 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 3e9f, -7.3e6f };
    const double tempos[] = { 1e-300, 1e-3, 1e12, 1e300, std::numeric_limits<double>::max() };

    for (int division = 0; division < 9; ++division)
    {
        for (const auto tempo : tempos)
        {
            for (const auto position : positions)
            {
                Rig rig (48000, 256);
                rig.setSync (division);
                rig.lfo.depth = 1.0f;
                rig.tempo = tempo;
                rig.position = position;

                for (int b = 0; b < 3; ++b)
                    for (const auto value : rig.run (256))
                        ASSERT_TRUE (std::isfinite (value)) << division << " " << tempo << " " << position;

                EXPECT_GE (rig.lfo.getPeriod(), LFO::minPeriod);
                EXPECT_LE (rig.lfo.getPeriod(), LFO::maxPeriod);
                EXPECT_LE (std::abs (rig.lfo.getPhase()), rig.lfo.getPeriod());
            }
        }
    }

    // Division indices outside the table are taken as its nearest end.
    for (const auto index : { -3.0f, 9.0f, 1e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        Rig rig (48000);
        rig.lfo.syncOn = true;
        rig.lfo.syncIndex = index;
        rig.run (256);
        EXPECT_TRUE (rig.lfo.getPeriod() == 3000 || rig.lfo.getPeriod() == 768000) << index;
    }
}

TEST (LfoGenerator, LongBlockBeyondThePreparedSizeIsRenderedInPieces)
{
    // Prepared for 128, given 1000: rendered in pieces, same result as in one piece.
    Rig small (48000, 128), large (48000, 1024);

    for (auto* r : { &small, &large })
        r->setFree (3.0f);

    const auto a = small.run (1000);
    const auto b = large.run (1000);

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;

    EXPECT_EQ (small.lfo.getPhase(), 1000);
}

TEST (LfoGenerator, RepreparingAtTheSameRateEndsADepthGlideAndLetsAFadeRunOn)
{
    Rig rig (48000), twin (48000), pendingTwin (48000);

    for (auto* r : { &rig, &twin, &pendingTwin })
    {
        r->setFree (5.0f);
        r->lfo.depth = 0.8f;
        r->run (1000); // the depth glides up from 0 over 24000 samples; the first fade runs
    }

    rig.lfo.prepare ({ 48000.0, 4096, 2 });
    EXPECT_TRUE (rig.lfo.isCrossfading());
    EXPECT_EQ (rig.lfo.getPeriod(), 9600);
    EXPECT_EQ (rig.lfo.getPhase(), 1000);

    // The glide is over: every sample now has the depth itself. Both curves of the first fade are
    // the same one, each rendered on its own.
    const auto out = rig.run (256);
    double phase = 1000.0, pendingPhase = 1000.0;
    const auto x = 0.08f;

    for (size_t i = 0; i < out.size(); ++i)
    {
        const auto gain = twin.lfo.generateSample (phase, 1.0, 9600, 4800, 0.8f);
        const auto pendingGain = pendingTwin.lfo.generateSample (pendingPhase, 1.0, 9600, 4800, 0.8f);
        ASSERT_NEAR (out[i], gain * (1.0f - x) + pendingGain * x, 1e-6f) << i;
    }
}
