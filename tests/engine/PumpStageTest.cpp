#include "EngineFixtures.h"
#include "ParameterIDs.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using namespace vorn2::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerSineCycle = 48; // 1 kHz at 48 kHz

/** Drives a processor as a host would: blocks of 512 of a 1 kHz sine, the play head's position
    advancing with its tempo. */
struct HostRun
{
    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    FakePlayHead head;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    long long sampleCount = 0;

    HostRun()
    {
        processor->setPlayHead (&head);
        processor->prepareToPlay (sampleRate, blockSize);
        set (ParameterIDs::flushDepth, 1.0f);
    }

    void set (const juce::Identifier& id, float value) { setParameter (*processor, id.toString(), value); }

    /** Processes `seconds` of the sine and returns the output's channel 0. */
    std::vector<float> render (double seconds) { return renderBlocks (static_cast<int> (seconds * sampleRate) / blockSize); }

    std::vector<float> renderBlocks (int blocks)
    {
        std::vector<float> output;
        output.reserve (static_cast<size_t> (blocks * blockSize));

        for (int b = 0; b < blocks; ++b)
        {
            fillSine();
            processor->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            head.ppq += blockSize * head.bpm / 60.0 / sampleRate;
        }

        return output;
    }

    void fillSine()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * static_cast<double> ((sampleCount + i) % samplesPerSineCycle) / samplesPerSineCycle));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        sampleCount += blockSize;
    }
};

/** The gain envelope of a pumped 1 kHz sine: the peak of each sine cycle, one value per
    millisecond, stamped at the cycle's middle (in samples from the start). */
struct Envelope
{
    std::vector<double> time;
    std::vector<float> level;

    explicit Envelope (const std::vector<float>& output)
    {
        for (size_t start = 0; start + samplesPerSineCycle <= output.size(); start += samplesPerSineCycle)
        {
            float peak = 0.0f;

            for (size_t i = start; i < start + samplesPerSineCycle; ++i)
                peak = std::max (peak, std::abs (output[i]));

            time.push_back (static_cast<double> (start) + samplesPerSineCycle / 2.0);
            level.push_back (peak);
        }
    }

    /** Times at which the level falls through the middle of its range after `from` (interpolated). */
    std::vector<double> downwardCrossings (double from) const
    {
        float lowest = 1e9f, highest = -1e9f;

        for (size_t i = 0; i < level.size(); ++i)
        {
            if (time[i] < from)
                continue;

            lowest = std::min (lowest, level[i]);
            highest = std::max (highest, level[i]);
        }

        const auto threshold = 0.5f * (lowest + highest);
        std::vector<double> crossings;

        for (size_t i = 1; i < level.size(); ++i)
        {
            if (time[i - 1] < from || ! (level[i - 1] >= threshold && level[i] < threshold))
                continue;

            const auto fraction = (level[i - 1] - threshold) / (level[i - 1] - level[i]);
            crossings.push_back (time[i - 1] + fraction * (time[i] - time[i - 1]));
        }

        return crossings;
    }

    /** Time of the lowest level within [from, to). */
    double troughBetween (double from, double to) const
    {
        double at = from;
        float lowest = 1e9f;

        for (size_t i = 0; i < level.size(); ++i)
        {
            if (time[i] >= from && time[i] < to && level[i] < lowest)
            {
                lowest = level[i];
                at = time[i];
            }
        }

        return at;
    }
};

double measuredPeriod (const std::vector<double>& crossings)
{
    return (crossings.back() - crossings.front()) / static_cast<double> (crossings.size() - 1);
}

struct SyncRow
{
    double bpm;
    int division;
};
} // namespace

TEST (PumpThroughTheProcessor, FreeRateSetsTheEnvelopePeriod)
{
    for (const auto hertz : { 0.5f, 1.0f, 5.0f, 20.0f })
    {
        HostRun run;
        run.set (ParameterIDs::flushSyncOn, 0.0f);
        run.set (ParameterIDs::flushRate, hertz);

        const auto expected = sampleRate / hertz;
        const auto settle = 1.0 * sampleRate;
        const Envelope envelope (run.render (1.0 + 4.2 * expected / sampleRate));
        const auto crossings = envelope.downwardCrossings (settle);

        ASSERT_GE (crossings.size(), 3u) << hertz << " Hz";
        EXPECT_NEAR (measuredPeriod (crossings), expected, 0.005 * expected) << hertz << " Hz";

        // Each cycle dips once, to (almost) silence at depth 1.
        for (size_t c = 0; c + 1 < crossings.size(); ++c)
        {
            const auto trough = envelope.troughBetween (crossings[c], crossings[c + 1]);
            EXPECT_LT (envelope.level[static_cast<size_t> (trough / samplesPerSineCycle)], 0.2f) << hertz << " Hz, cycle " << c;
        }
    }
}

// Tempo-locked: the envelope repeats once per division at the host tempo and stays locked to the
// host's beat grid: its falling edges keep one place against the grid lines, cycle after cycle, and
// every grid line falls in a trough (seen through the curve's smoothing: one smoothing time after
// the line the level is at the floor of its swing). Both the default shape and the plain cycle
// (windows 0 to 1), whose troughs differ in form.
TEST (PumpThroughTheProcessor, SyncedEnvelopeRepeatsPerDivisionWithTroughsOnTheBeatGrid)
{
    const SyncRow rows[] = { { 90, 2 }, { 90, 3 }, { 90, 5 }, { 90, 8 }, { 120, 2 }, { 120, 3 },
                             { 120, 5 }, { 120, 8 }, { 174, 2 }, { 174, 3 }, { 174, 5 }, { 174, 8 } };

    for (const bool plainCycle : { false, true })
    {
        for (const auto& row : rows)
        {
            HostRun run;
            run.head.bpm = row.bpm;
            run.set (ParameterIDs::flushSyncOn, 1.0f);
            run.set (ParameterIDs::timeRateSync, static_cast<float> (row.division));

            if (plainCycle)
            {
                run.set (ParameterIDs::flushAtackAngleStart, 0.0f);
                run.set (ParameterIDs::flushReleaseAngleStart, 0.0f);
            }

            const auto quarterNotes = LFO::syncDivisionBeats[static_cast<size_t> (row.division)];
            const auto expected = quarterNotes * 60.0 / row.bpm * sampleRate; // samples per cycle
            const auto cycles = row.division == 8 ? 2.2 : 4.2;
            const Envelope envelope (run.render (1.0 + cycles * expected / sampleRate));
            const auto crossings = envelope.downwardCrossings (sampleRate);
            const auto label = ::testing::Message() << row.bpm << " BPM, " << rateDivisions[row.division]
                                                    << (plainCycle ? ", plain cycle" : ", default shape");

            ASSERT_GE (crossings.size(), 2u) << label;
            EXPECT_NEAR (measuredPeriod (crossings), expected, 0.005 * expected) << label;

            // Grid lines are the multiples of the division from position 0, the run's start.
            std::vector<double> edgeOffsets;

            for (const auto crossing : crossings)
                edgeOffsets.push_back (std::fmod (crossing, expected));

            const auto [earliestEdge, latestEdge] = std::minmax_element (edgeOffsets.begin(), edgeOffsets.end());
            EXPECT_LE (*latestEdge - *earliestEdge, 0.005 * expected) << label << ": the envelope drifts against the grid";

            // The curve's smoothing time: 1 ms up to a cycle rate of 8 Hz, 20 ms x sqrt (8 / rate)
            // above (the short divisions count their cycle in their scaled domain).
            const auto scaledCycle = std::trunc (std::min (1.0f, quarterNotes) * std::trunc (expected));
            const auto cycleRate = sampleRate / scaledCycle;
            const auto smoothingSamples = (cycleRate > 8.0 ? 0.02 * std::sqrt (8.0 / cycleRate) : 0.001) * sampleRate;

            float lowest = 1e9f, highest = -1e9f;

            for (size_t i = 0; i < envelope.level.size(); ++i)
            {
                if (envelope.time[i] >= sampleRate)
                {
                    lowest = std::min (lowest, envelope.level[i]);
                    highest = std::max (highest, envelope.level[i]);
                }
            }

            int linesSeen = 0;

            for (int line = 1; line * expected + smoothingSamples < envelope.time.back(); ++line)
            {
                if (line * expected < sampleRate)
                    continue;

                const auto index = static_cast<size_t> ((line * expected + smoothingSamples) / samplesPerSineCycle);
                EXPECT_LE (envelope.level[index] - lowest, 0.05f * (highest - lowest)) << label << ", grid line " << line;
                ++linesSeen;
            }

            EXPECT_GE (linesSeen, 2) << label;
        }
    }
}

TEST (PumpThroughTheProcessor, FlushRateSyncDoesNotChangeTheSound)
{
    std::vector<float> outputs[2];

    for (int i = 0; i < 2; ++i)
    {
        HostRun run;
        run.set (ParameterIDs::flushRateSync, i == 0 ? 0.0f : 8.0f);
        outputs[i] = run.render (0.5);
    }

    EXPECT_EQ (outputs[0], outputs[1]);
}

TEST (PumpThroughTheProcessor, ProcessBlockNeverAllocatesWhileThePumpRuns)
{
    HostRun run;
    const int lengths[] = { 512, 100, 37, 512, 1, 256, 511, 512 };
    int step = 0;

    // Rate, mode and division changes between blocks keep fades running back to back.
    for (int round = 0; round < 40; ++round)
    {
        switch (round % 5)
        {
            case 0: run.set (ParameterIDs::flushRate, 1.0f + static_cast<float> (round % 7)); break;
            case 1: run.set (ParameterIDs::flushSyncOn, static_cast<float> (round % 2)); break;
            case 2: run.set (ParameterIDs::timeRateSync, static_cast<float> (round % 9)); break;
            case 3: run.head.bpm = 60.0 + round * 3.0; break;
            default: run.set (ParameterIDs::flushDepth, static_cast<float> (round % 3) * 0.5f); break;
        }

        for (const auto length : lengths)
        {
            juce::AudioBuffer<float> block (run.buffer.getArrayOfWritePointers(), 2, length);
            run.fillSine();

            ScopedAllocationCounter counter;
            run.processor->processBlock (block, run.midi);
            ASSERT_EQ (counter.count(), 0u) << "round " << round << ", block of " << length;

            run.head.ppq += length * run.head.bpm / 60.0 / sampleRate;
            ++step;
        }
    }

    EXPECT_EQ (step, 40 * 8);
}

TEST (PumpThroughTheProcessor, OutputStaysFiniteAtEveryLegalExtreme)
{
    HostRun run;
    run.set (ParameterIDs::flushGain, 12.0f);
    run.set (ParameterIDs::compOn, 1.0f);
    run.set (ParameterIDs::flushComp, 48.0f);

    struct Window
    {
        float start, end;
    };
    const Window windows[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };
    struct Pace
    {
        bool sync;
        float rateOrDivision;
    };
    const Pace paces[] = { { false, 0.01f }, { false, 20.0f }, { true, 0 }, { true, 8 } };
    int combinations = 0;

    for (const auto depth : { 0.0f, 1.0f })
        for (const auto bias : { 0.0f, 2.0f })
            for (const auto& attack : windows)
                for (const auto& release : windows)
                    for (const auto& pace : paces)
                    {
                        run.set (ParameterIDs::flushDepth, depth);
                        run.set (ParameterIDs::flushAtackBias, bias);
                        run.set (ParameterIDs::flushReleaseBias, 2.0f - bias);
                        run.set (ParameterIDs::flushAtackAngleStart, attack.start);
                        run.set (ParameterIDs::flushAtackAngleEnd, attack.end);
                        run.set (ParameterIDs::flushReleaseAngleStart, release.start);
                        run.set (ParameterIDs::flushReleaseAngleEnd, release.end);
                        run.set (ParameterIDs::flushSyncOn, pace.sync ? 1.0f : 0.0f);
                        run.set (pace.sync ? ParameterIDs::timeRateSync : ParameterIDs::flushRate, pace.rateOrDivision);
                        run.set (ParameterIDs::lowMidCrossoverFreq, (combinations % 2) == 0 ? 20.0f : 20000.0f);
                        run.set (ParameterIDs::midHighCrossoverFreq, (combinations % 3) == 0 ? 20000.0f : 20.0f);
                        run.head.bpm = (combinations % 4) == 0 ? 999.0 : 20.0;
                        ++combinations;

                        for (const auto sample : run.render (3 * blockSize / sampleRate))
                            ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < 100.0f)
                                << "combination " << combinations << ": " << sample;
                    }

    EXPECT_EQ (combinations, 2 * 2 * 4 * 4 * 4);
}

//==============================================================================
namespace
{
/** The pump stage alone, on a parameter tree of a processor, over a constant signal. */
struct StageRig
{
    std::unique_ptr<GuipluginAudioProcessor> owner = makeProcessor();
    double bpm = 120.0;
    float ppq = 0.0f;
    bool playing = true;
    Pumper pumper { owner->getValueTreeState(), &bpm, &ppq, &playing };
    juce::AudioBuffer<float> buffer { 2, blockSize };

    StageRig() { pumper.prepare ({ sampleRate, blockSize, 2 }); }

    void set (const juce::Identifier& id, float value) { setParameter (*owner, id.toString(), value); }

    std::vector<float> run (float input = 1.0f)
    {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), input, blockSize);

        juce::dsp::AudioBlock<float> block (buffer);
        pumper.process (juce::dsp::ProcessContextReplacing<float> (block));
        ppq = static_cast<float> (ppq + blockSize * bpm / 60.0 / sampleRate);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
    }
};
} // namespace

TEST (PumpStage, FlushOffLeavesTheBlockAndTheHistoryAlone)
{
    StageRig rig;
    rig.run();
    rig.set (ParameterIDs::flushOn, 0.0f);

    if (rig.pumper.gainHistory.tryBeginRead())
        rig.pumper.gainHistory.endRead();

    for (const auto value : rig.run (0.3f))
        ASSERT_EQ (value, 0.3f);

    EXPECT_FALSE (rig.pumper.gainHistory.tryBeginRead());
}

TEST (PumpStage, ResetBetweenBlocksChangesNothing)
{
    StageRig plain, withReset;

    for (int b = 0; b < 30; ++b)
    {
        if (b % 3 == 0)
            withReset.pumper.reset();

        ASSERT_EQ (plain.run(), withReset.run()) << "block " << b;
    }
}

TEST (PumpStage, DepthChangeGlidesOverHalfASecondWhileShapeChangesActAtOnce)
{
    StageRig rig;
    rig.set (ParameterIDs::flushSyncOn, 0.0f);
    rig.set (ParameterIDs::flushDepth, 1.0f);

    for (int b = 0; b < 100; ++b) // glide and first fade done
        rig.run();

    // Depth 0: the gain reaches exactly 1 only after 0.5 s (24000 samples = 46.875 blocks).
    rig.set (ParameterIDs::flushDepth, 0.0f);

    for (int b = 0; b < 46; ++b)
    {
        const auto out = rig.run();
        ASSERT_NE (out.back(), 1.0f) << "block " << b;
    }

    rig.run();

    for (const auto value : rig.run())
        ASSERT_EQ (value, 1.0f);

    // A shape setting takes effect at the next block's first sample, without a glide: two stages in
    // step part exactly there.
    StageRig first, second;

    for (auto* r : { &first, &second })
    {
        r->set (ParameterIDs::flushSyncOn, 0.0f);
        r->set (ParameterIDs::flushDepth, 1.0f);

        for (int b = 0; b < 60; ++b)
            r->run();
    }

    second.set (ParameterIDs::flushAtackBias, 2.0f);
    second.set (ParameterIDs::flushReleaseBias, 2.0f);
    const auto unchanged = first.run();
    const auto changed = second.run();
    EXPECT_NE (unchanged[0], changed[0]);
}

//==============================================================================
namespace
{
/** A change of the pump's pace between blocks: from one setting to another. */
struct Pace
{
    bool sync;
    float rateOrDivision; // hertz, or the division index

    void applyTo (HostRun& run) const
    {
        run.set (ParameterIDs::flushSyncOn, sync ? 1.0f : 0.0f);
        run.set (sync ? ParameterIDs::timeRateSync : ParameterIDs::flushRate, rateOrDivision);
    }
};

struct PaceChange
{
    const char* name;
    Pace from, to;
    double atQuarter;
};

constexpr double quartersPerBlock = blockSize * 120.0 / 60.0 / sampleRate;
constexpr int fadeBlocks = 13;

/** Renders `blocks` blocks at `from`, switching to `to` before block `changeBlock` (never when it is negative). */
std::vector<float> renderPace (Pace from, Pace to, int changeBlock, int blocks, float depth = 1.0f)
{
    HostRun run;
    run.set (ParameterIDs::flushDepth, depth);
    from.applyTo (run);
    std::vector<float> output;

    for (int b = 0; b < blocks; ++b)
    {
        if (b == changeBlock)
            to.applyTo (run);

        const auto block = run.renderBlocks (1);
        output.insert (output.end(), block.begin(), block.end());
    }

    return output;
}

/** The gain the pump applied at each sample, read against a render at depth 0 (gain exactly 1); NaN
    where the sine is too near a zero crossing to tell. */
std::vector<double> gainsOf (const std::vector<float>& output, const std::vector<float>& unpumped)
{
    std::vector<double> gains (output.size(), std::numeric_limits<double>::quiet_NaN());

    for (size_t i = 0; i < output.size(); ++i)
        if (std::abs (unpumped[i]) > 0.3f)
            gains[i] = static_cast<double> (output[i]) / static_cast<double> (unpumped[i]);

    return gains;
}

/** The largest step between neighbouring samples within [from, to), block edges included or not. */
double steepestStep (const std::vector<double>& gains, size_t from, size_t to, bool acrossBlockEdges)
{
    double steepest = 0.0;

    for (size_t i = from + 1; i < to; ++i)
        if ((acrossBlockEdges || i % blockSize != 0) && ! std::isnan (gains[i]) && ! std::isnan (gains[i - 1]))
            steepest = std::max (steepest, std::abs (gains[i] - gains[i - 1]));

    return steepest;
}
} // namespace

// A new rate, division or mode cross-fades over 13 blocks with the new curve's weight at 0, 0.08, ..,
// 0.96, and each curve runs exactly as it would alone: the first fade block is the render without
// the change, a synced fade is the weighted mix of the render without the change and the render with
// the new setting from the start (which the 14th block then plays alone), and within a block the
// gain never moves faster than either curve alone.
TEST (PumpThroughTheProcessor, APaceChangeCrossFadesFromTheOldCurveAsItRunsToTheNewOne)
{
    const PaceChange changes[] = {
        { "1/4 to 1/2", { true, 3 }, { true, 4 }, 2.5 },
        { "1/16 to 1/4", { true, 1 }, { true, 3 }, 2.5 },
        { "1/32 to 1", { true, 0 }, { true, 5 }, 2.5 },
        { "1 to 1/32", { true, 5 }, { true, 0 }, 3.3 },
        { "1/8 to 2", { true, 2 }, { true, 6 }, 5.1 },
        { "free 5 Hz to 1/4", { false, 5.0f }, { true, 3 }, 2.5 },
        { "1/16 to free 5 Hz", { true, 1 }, { false, 5.0f }, 2.5 },
        { "free 5 Hz to free 2 Hz", { false, 5.0f }, { false, 2.0f }, 2.5 },
    };

    for (const auto& change : changes)
    {
        const auto changeBlock = static_cast<int> (std::ceil (change.atQuarter / quartersPerBlock));
        const auto blocks = changeBlock + fadeBlocks + 20;
        const auto without = renderPace (change.from, change.from, -1, blocks);
        const auto withChange = renderPace (change.from, change.to, changeBlock, blocks);
        const auto newFromStart = renderPace (change.to, change.to, -1, blocks);
        const auto unpumped = renderPace (change.from, change.from, -1, blocks, 0.0f);

        const auto blockStart = [changeBlock] (int fadeBlock) { return static_cast<size_t> ((changeBlock + fadeBlock) * blockSize); };

        const std::vector<float> firstBlock (withChange.begin() + static_cast<long> (blockStart (0)), withChange.begin() + static_cast<long> (blockStart (1)));
        const std::vector<float> firstBlockWithout (without.begin() + static_cast<long> (blockStart (0)), without.begin() + static_cast<long> (blockStart (1)));
        EXPECT_EQ (firstBlock, firstBlockWithout) << change.name << ": the first fade block must be the render without the change";

        // Either curve alone, past the start-up fade and depth glide.
        const auto steady = static_cast<size_t> (30 * blockSize);
        const auto oldCurve = gainsOf (without, unpumped), newCurve = gainsOf (newFromStart, unpumped);
        const auto steepestAlone = std::max (steepestStep (oldCurve, steady, oldCurve.size(), true),
                                             steepestStep (newCurve, steady, newCurve.size(), true));
        const auto fade = gainsOf (withChange, unpumped);
        EXPECT_LE (steepestStep (fade, blockStart (0), blockStart (fadeBlocks), false), steepestAlone + 1e-5) << change.name;

        if (! change.to.sync)
            continue; // a free curve's phase starts from the old cycle's, not from the run's start

        // The new curve's smoothing starts where the old one stood and needs a moment to join the
        // curve that ran from the start: hence the looser bound while the new curve weighs little.
        for (int fadeBlock = 0; fadeBlock < fadeBlocks + 10; ++fadeBlock)
        {
            const auto x = fadeBlock < fadeBlocks ? LFO::crossfadeStep * static_cast<float> (fadeBlock) : 1.0f;
            const auto tolerance = fadeBlock < fadeBlocks ? 2e-3f : 1e-5f;

            float worst = 0.0f;

            for (auto i = blockStart (fadeBlock); i < blockStart (fadeBlock + 1); ++i)
                worst = std::max (worst, std::abs (withChange[i] - ((1.0f - x) * without[i] + x * newFromStart[i])));

            EXPECT_LE (worst, tolerance) << change.name << ", block " << fadeBlock << " of the fade";
        }
    }
}
