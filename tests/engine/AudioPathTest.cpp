/*
 * Tests of the processor's audio path. A Rig wraps a prepared processor and a fake play head, and
 * feeds signals of any length through it in blocks of its chosen size, moving the play head
 * forward after each block. Two helpers make sines and read one frequency's magnitude from an
 * impulse response. The tests compare whole outputs against each other or against the framework's
 * Linkwitz-Riley filters, and check meter levels, gain glides and the handling of non-finite
 * samples. Some count heap allocations made inside processBlock.
 */
#include "AllocationCounter.h"
#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

using namespace vorn2::test;

namespace
{
/** A prepared processor with its pump held flat (depth 0), fed block by block. */
struct Rig
{
    // The layout, play head and flat depth are all set before prepareToPlay, so preparation sees
    // the final channel count and parameters; any channel count other than 1 gives stereo.
    explicit Rig (double sampleRate, int channels = 2, int blockSize = 512)
        : processor (makeProcessor()), rate (sampleRate), block (blockSize)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor->setBusesLayout (layout);
        processor->setPlayHead (&playHead);
        setParameter (*processor, "FlushDepth", 0.0f);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // playHead is declared before processor, so it outlives the processor; detaching still leaves
    // the processor no pointer into the rig.
    ~Rig() { processor->setPlayHead (nullptr); }

    /** Runs `input` (one vector per channel) through the processor and returns the output. */
    std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input)
    {
        // The output starts as a copy of the input so it has the right shape; each block then
        // overwrites its own range. Every channel must be at least as long as input[0], which must
        // exist.
        auto output = input;
        const auto length = static_cast<int> (input[0].size());
        // Allocated once at the block size; the setSize below passes avoidReallocating, so the
        // shorter last block reuses this storage. Example: 1000 samples with block 512 run as 512,
        // then 488.
        juce::AudioBuffer<float> buffer (static_cast<int> (input.size()), block);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += block)
        {
            // The last block is cut to the samples that remain.
            const auto n = juce::jmin (block, length - start);
            buffer.setSize (static_cast<int> (input.size()), n, false, false, true);

            for (size_t c = 0; c < input.size(); ++c)
                buffer.copyFrom (static_cast<int> (c), 0, input[c].data() + start, n);

            processor->processBlock (buffer, midi);

            for (size_t c = 0; c < input.size(); ++c)
                std::copy (buffer.getReadPointer (static_cast<int> (c)), buffer.getReadPointer (static_cast<int> (c)) + n, output[c].begin() + start);

            // ppq moves by the block's length in quarter notes, seconds times beats per second:
            // 512 samples at 48000 Hz and 120 bpm add 512/48000 × 2 ≈ 0.0213. The next block
            // therefore sees the transport where it starts.
            playHead.ppq += n / rate * playHead.bpm / 60.0;
        }

        return output;
    }

    // Sends the same signal to both channels and keeps the left output; this file calls it only on
    // stereo rigs.
    std::vector<float> runMono (const std::vector<float>& input) { return run ({ input, input })[0]; }

    FakePlayHead playHead;
    std::unique_ptr<GuipluginAudioProcessor> processor;
    double rate;
    int block;
};

// Zero phase at sample 0, so v[0] is always 0.
std::vector<float> sine (double frequency, double sampleRate, int length, float amplitude = 0.5f)
{
    std::vector<float> v (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        v[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
    return v;
}

// A single-bin DFT at any frequency: the sum of h[n]·e^(−jωn), in dB. A unit impulse reads 0 dB
// everywhere. An all-zero response gives log10(0), minus infinity.
double magnitudeDbAt (const std::vector<float>& impulseResponse, double frequency, double sampleRate)
{
    std::complex<double> sum;
    const auto w = -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += static_cast<double> (impulseResponse[n]) * std::polar (1.0, w * static_cast<double> (n));
    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace

TEST (AudioPath, BandsSumFlatForEveryCrossoverPairAndRate)
{
    struct Case { double rate; float lowMid, midHigh; };
    // Includes reversed pairs (low-mid above mid-high), an equal pair, and rates where 20000 Hz
    // lies above half the rate; 22050 Hz has its Nyquist at 11025.
    const Case cases[] = {
        { 44100, 20, 20000 }, { 48000, 20, 20000 }, { 96000, 20, 20000 },
        { 44100, 200, 2000 }, { 48000, 2000, 200 }, { 96000, 150, 12000 },
        { 44100, 1000, 1000 }, { 48000, 15000, 80 },
        { 22050, 20, 20000 }, { 32000, 20000, 20000 }, // held below half the rate
    };

    for (const auto& c : cases)
    {
        Rig rig (c.rate);
        setParameter (*rig.processor, "LowMidCrossoverFreq", c.lowMid);
        setParameter (*rig.processor, "MidHighCrossoverFreq", c.midHigh);

        // One second of silence at the test's rate.
        const auto settle = static_cast<int> (c.rate); // past the output gain's first glide
        rig.run ({ std::vector<float> (static_cast<size_t> (settle)), std::vector<float> (static_cast<size_t> (settle)) });

        // 65536 samples, or 131072 above 50 kHz, so each impulse response covers about 1.4 to 1.5
        // s.
        std::vector<float> impulse (static_cast<size_t> (c.rate > 50000 ? 1 << 17 : 1 << 16));
        impulse[0] = 1.0f;
        const auto response = rig.runMono (impulse);

        // Steps by ×1.25 from 20 Hz up to 0.45 of the rate: 20, 25, 31.25… up to 19845 Hz at
        // 44100. Each must be within 0.05 dB of flat.
        for (double f = 20.0; f <= 0.45 * c.rate; f *= 1.25)
            EXPECT_NEAR (magnitudeDbAt (response, f, c.rate), 0.0, 0.05)
                << f << " Hz at " << c.rate << " Hz, crossovers " << c.lowMid << "/" << c.midHigh;
    }
}

// A sine first sets the levels, so the check at the end can show that bypass leaves them as they
// were.
TEST (AudioPath, FlushOffPassesTheBlockBitForBitAndKeepsTheLevels)
{
    Rig rig (44100);
    rig.runMono (sine (440, 44100, 4096));
    const auto left = rig.processor->meterLevels.levelLeft.load();
    ASSERT_GT (left, 0.1f);

    setParameter (*rig.processor, "FlushOn", 0.0f);
    std::vector<float> noise (4096);
    juce::Random random (7);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;

    // Even what the processor would silence passes as it came.
    noise[100] = std::numeric_limits<float>::quiet_NaN();
    // memcmp compares bits, so the NaN matches itself, which == would not allow.
    noise[2000] = -std::numeric_limits<float>::infinity();

    const auto out = rig.runMono (noise);
    ASSERT_EQ (out.size(), noise.size());
    EXPECT_EQ (std::memcmp (out.data(), noise.data(), noise.size() * sizeof (float)), 0);
    // Exact equality: no level update happens while FlushOn is 0.
    EXPECT_EQ (rig.processor->meterLevels.levelLeft.load(), left);
}

TEST (AudioPath, OutputGainRisesFromSilenceThenGlidesToEachNewSetting)
{
    const double rate = 44100;
    // 0.02 × 44100 is exactly 882 samples.
    const int glide = 882; // floor (0.02 s x 44100)
    const auto input = sine (1000, rate, 88200);
    const std::vector<float> warmUp (input.begin(), input.begin() + 44100), rest (input.begin() + 44100, input.end());

    // Identical processors until one gets a new gain: the ratio of their outputs is the glide.
    Rig plain (rate), changed (rate);
    const auto first = changed.runMono (warmUp);
    plain.runMono (warmUp);
    EXPECT_EQ (first[0], 0.0f) << "the very first sample is at gain 0";
    // At sample 30 the gain is at most 30/882 of full, and the sine's peak is 0.5, so the bound is
    // about 0.018.
    EXPECT_LT (std::abs (first[30]), 0.5f * 30.0f / glide + 1e-3f) << "and the gain rises over 0.02 s";

    // Only this rig changes gain. Because both had the same history, b/a at each sample is the
    // gain ratio alone.
    setParameter (*changed.processor, "FlushGain", -6.0f);
    const auto a = plain.runMono (rest);
    const auto b = changed.runMono (rest);

    // −6 dB gives a target of about 0.501.
    const auto target = std::pow (10.0, -6.0 / 20.0);
    for (int i : { 100, 300, 441, 700, 881, 900, 5000, 30000 })
    {
        // Samples near the sine's zero crossings are skipped, where dividing by a small value
        // would magnify rounding.
        if (std::abs (a[static_cast<size_t> (i)]) < 0.05f)
            continue;

        const auto ratio = b[static_cast<size_t> (i)] / a[static_cast<size_t> (i)];
        // A linear ramp over 882 samples starting one step in: at i = 441 the ratio is 1 + (0.501
        // − 1) × 442/882 ≈ 0.750, and from 882 on it is the target.
        const auto expected = i >= glide ? target : 1.0 + (target - 1.0) * (i + 1) / glide;
        EXPECT_NEAR (ratio, expected, 2e-3) << "sample " << i;
    }
}

TEST (AudioPath, LevelsAreMeasuredBeforeTheOutputGainAndMonoFeedsBothSlots)
{
    Rig loud (44100), quiet (44100);
    // −12 dB on one rig only; equal levels then show that the meters read before the gain.
    setParameter (*quiet.processor, "FlushGain", -12.0f);
    const auto input = sine (1000, 44100, 8192, 0.7f);
    loud.runMono (input);
    quiet.runMono (input);
    // A 0.7-peak sine reads near 0.7, so the level is a peak.
    EXPECT_NEAR (loud.processor->meterLevels.levelLeft.load(), 0.7f, 0.02f);
    EXPECT_FLOAT_EQ (quiet.processor->meterLevels.levelLeft.load(), loud.processor->meterLevels.levelLeft.load());

    // One channel in and out; run takes a single vector here, since runMono would pass two.
    Rig mono (44100, 1);
    mono.run ({ input });
    EXPECT_GT (mono.processor->meterLevels.levelLeft.load(), 0.5f);
    EXPECT_EQ (mono.processor->meterLevels.levelLeft.load(), mono.processor->meterLevels.levelRight.load());
}

TEST (AudioPath, OutputStaysFiniteAtLowSampleRates)
{
    for (double rate : { 22050.0, 32000.0 })
    {
        Rig rig (rate);
        juce::Random random (3);
        // Three seconds of noise within ±0.5.
        std::vector<float> noise (static_cast<size_t> (rate * 3));
        for (auto& x : noise)
            x = random.nextFloat() - 0.5f;

        const auto out = rig.runMono (noise);
        float peak = 0.0f;
        for (auto x : out)
        {
            ASSERT_TRUE (std::isfinite (x)) << rate;
            peak = std::max (peak, std::abs (x));
        }
        // Besides staying finite, the output must stay under twice full scale.
        EXPECT_LT (peak, 2.0f) << rate;
    }
}

TEST (AudioPath, ABlockBeforePreparationPassesUntouched)
{
    // processBlock is called without prepareToPlay.
    auto processor = makeProcessor();
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 10, 0.5f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 10), 0.5f);
}

TEST (AudioPath, ALongerBlockThanPreparedIsProcessedWithoutAllocating)
{
    // Prepared for 256 samples, then handed a 1000-sample block.
    Rig rig (48000, 2, 256);
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    juce::MidiBuffer midi;
    // The counter starts after the buffer and MIDI buffer exist, so only allocations inside
    // processBlock count.
    ScopedAllocationCounter allocations;
    rig.processor->processBlock (buffer, midi);
    EXPECT_EQ (allocations.count(), 0u);
}

TEST (AudioPath, ProcessingNeverAllocates)
{
    for (bool compressor : { false, true })
    {
        Rig rig (48000, 2, 1024);
        setParameter (*rig.processor, "CompOn", compressor ? 1.0f : 0.0f);
        // The warm-up runs before any counter exists, so any allocation it makes is not counted.
        rig.runMono (sine (300, 48000, 4096)); // warm up outside the counter
        juce::MidiBuffer midi;

        for (int size : { 1, 37, 512, 1024 })
        {
            juce::AudioBuffer<float> buffer (2, size);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (c, i, std::sin (0.01f * static_cast<float> (i)));

            // size % 7 gives 1, 2, 1, 2 dB for the four sizes (512 = 73×7+1, 1024 = 146×7+2). Each
            // counted block therefore starts a new gain glide.
            setParameter (*rig.processor, "FlushGain", static_cast<float> (size % 7));
            ScopedAllocationCounter allocations;
            rig.processor->processBlock (buffer, midi);
            EXPECT_EQ (allocations.count(), 0u) << "block of " << size << (compressor ? " with" : " without") << " compressor";
        }
    }
}

TEST (PeakFollower, JumpsUpAtOnceAndFallsWithATenthOfASecond)
{
    PeakFollower follower (44100.0f);
    // The level takes the input's magnitude at once: −1 gives 1.
    EXPECT_FLOAT_EQ (follower.process (-1.0f), 1.0f);

    float level = 1.0f;
    for (int i = 0; i < 4410; ++i)
        level = follower.process (0.0f);
    // After 4410 samples (0.1 s) the level has fallen to e^−1, one time constant.
    EXPECT_NEAR (level, std::exp (-1.0f), 1e-3f);

    for (int i = 4410; i < static_cast<int> (0.23 * 44100); ++i)
        level = follower.process (0.0f);
    // The loop ends at sample 10143, 2.3 time constants, and e^−2.3 ≈ 0.100.
    EXPECT_NEAR (level, 0.1f, 2e-3f);

    EXPECT_FLOAT_EQ (follower.process (level), level) << "an equal input leaves the level alone";

    // reset clears the level to 0 and rescales the release, so 0.1 s becomes 9600 samples.
    follower.reset (96000.0f);
    EXPECT_EQ (follower.process (0.0f), 0.0f);
    follower.process (1.0f);
    for (int i = 0; i < 9600; ++i)
        level = follower.process (0.0f);
    EXPECT_NEAR (level, std::exp (-1.0f), 1e-3f) << "the release still takes 0.1 s at the new rate";
}

TEST (AudioPath, ABlockLongerThanPreparedKeepsASyncedCurveRunning)
{
    // One processor prepared for the host's blocks, one for a quarter of them: the second cuts each
    // block into slices, and each slice must see the transport where it starts.
    Rig whole (48000, 2, 1024), sliced (48000, 2, 256);
    for (auto* rig : { &whole, &sliced })
    {
        setParameter (*rig->processor, "FlushDepth", 1.0f);
        setParameter (*rig->processor, "TimeRateSync", 0.0f); // 1/32: several cycles per block
        // Set after prepareToPlay, so the sliced rig, prepared for 256, is handed 1024-sample
        // blocks and must cut each one into four slices.
        rig->block = 1024;
    }

    const auto input = sine (1000, 48000, 48000);
    const auto a = whole.runMono (input);
    const auto b = sliced.runMono (input);

    double worst = 0.0;
    // Only the second half is compared, from sample 24000 of 48000.
    for (size_t i = 24000; i < a.size(); ++i)
        worst = std::max (worst, static_cast<double> (std::abs (a[i] - b[i])));
    EXPECT_LT (worst, 1.0e-3);
}

// A NaN or infinite input sample is silenced before anything sees it: the output is the output of
// the same input with a 0 in its place, bit for bit, from that sample to the end of the session,
// whatever the compressor does (also when it is switched off and on again later), and the level
// slots stay finite.
TEST (AudioPath, ANonFiniteInputSampleBecomesSilenceAndLeavesNoTrace)
{
    struct Case
    {
        float bad;
        int channel;
        bool compressor;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Covers NaN, −NaN, +inf and −inf, in each channel, with the compressor on and off.
    const Case cases[] = { { nan, 0, true }, { nan, 1, false }, { inf, 0, false }, { -inf, 1, true }, { -nan, 0, true } };
    const double rate = 48000;

    for (const auto& c : cases)
    {
        const auto name = ::testing::Message() << c.bad << " in channel " << c.channel << (c.compressor ? ", compressor on" : ", compressor off");
        Rig withBad (rate), withZero (rate);
        const auto clean = sine (1000, rate, 48000, 0.9f);
        auto dirty = clean;
        // Index 1636 is in the fourth 512-sample block, at offset 100.
        dirty[3 * 512 + 100] = c.bad;
        auto zeroed = clean;
        zeroed[3 * 512 + 100] = 0.0f;

        for (auto* rig : { &withBad, &withZero })
        {
            // Full depth and 20 on FlushComp on both rigs, so the bad sample passes through every
            // stage it can reach.
            setParameter (*rig->processor, "FlushDepth", 1.0f);
            setParameter (*rig->processor, "CompOn", c.compressor ? 1.0f : 0.0f);
            setParameter (*rig->processor, "FlushComp", 20.0f);
        }

        const std::vector<std::vector<float>> badInput { c.channel == 0 ? dirty : clean, c.channel == 1 ? dirty : clean };
        const std::vector<std::vector<float>> zeroInput { c.channel == 0 ? zeroed : clean, c.channel == 1 ? zeroed : clean };
        // Element-wise float equality: a NaN anywhere in the output would fail, since NaN never
        // equals itself.
        EXPECT_EQ (withBad.run (badInput), withZero.run (zeroInput)) << name;

        // The compressor off for a while and on again: it starts from the state it had.
        for (auto* rig : { &withBad, &withZero })
            setParameter (*rig->processor, "CompOn", c.compressor ? 0.0f : 1.0f);
        // Both rigs switch to the opposite compressor state, so any state left by the bad sample
        // would show while the compressor runs or waits.
        EXPECT_EQ (withBad.runMono (clean), withZero.runMono (clean)) << name;

        for (auto* rig : { &withBad, &withZero })
            setParameter (*rig->processor, "CompOn", c.compressor ? 1.0f : 0.0f);
        EXPECT_EQ (withBad.runMono (clean), withZero.runMono (clean)) << name;

        auto& levels = withBad.processor->meterLevels;
        EXPECT_TRUE (std::isfinite (levels.levelLeft.load()) && std::isfinite (levels.levelRight.load())) << name;
        // Exact equality with the zero-sample rig, not just finiteness.
        EXPECT_EQ (levels.levelLeft.load(), withZero.processor->meterLevels.levelLeft.load()) << name;
        EXPECT_EQ (levels.levelRight.load(), withZero.processor->meterLevels.levelRight.load()) << name;
    }
}

// From 44.1 kHz up every crossover setting reaches the filters as set: the processor's response
// (pump flat, compressor off, gain 0 dB) is that of the framework's filters at those frequencies.
TEST (AudioPath, CrossoversReachTheFiltersUnchangedFrom44100HzUp)
{
    struct Case
    {
        double rate;
        float lowMid, midHigh;
    };
    // Every rate is 44.1 kHz or more, so 20000 Hz stays below half the rate. Reversed and equal
    // pairs are included.
    const Case cases[] = { { 44100, 20, 20000 }, { 44100, 20000, 20000 }, { 44100, 19000, 20 },
                           { 48000, 20000, 20000 }, { 96000, 20, 20000 }, { 192000, 20000, 20 } };

    for (const auto& c : cases)
    {
        Rig rig (c.rate);
        setParameter (*rig.processor, "LowMidCrossoverFreq", c.lowMid);
        setParameter (*rig.processor, "MidHighCrossoverFreq", c.midHigh);
        const auto settle = static_cast<size_t> (c.rate); // silence, past the output gain's first glide
        rig.runMono (std::vector<float> (settle));

        // 8192 samples of response; the reference filters below run over the same length.
        std::vector<float> impulse (8192);
        impulse[0] = 1.0f;
        const auto response = rig.runMono (impulse);

        using Filter = juce::dsp::LinkwitzRileyFilter<float>;
        using Type = juce::dsp::LinkwitzRileyFilterType;
        // The reference for the split: lowpass at low-mid then allpass at mid-high for the low
        // band, and highpass at low-mid split again by mid-high into lowpass and highpass.
        Filter lowpassLowMid, allpassMidHigh, highpassLowMid, lowpassMidHigh, highpassMidHigh;
        const std::pair<Filter*, Type> filters[] = { { &lowpassLowMid, Type::lowpass }, { &allpassMidHigh, Type::allpass },
                                                     { &highpassLowMid, Type::highpass }, { &lowpassMidHigh, Type::lowpass },
                                                     { &highpassMidHigh, Type::highpass } };

        for (const auto& [filter, type] : filters)
        {
            filter->setType (type);
            // Prepared at the test's rate, for 8192-sample blocks and one channel, matching the
            // processSample calls on channel 0.
            filter->prepare ({ c.rate, 8192, 1 });
            // Only the two low-mid filters take lowMid; the other three take midHigh.
            filter->setCutoffFrequency (filter == &lowpassLowMid || filter == &highpassLowMid ? c.lowMid : c.midHigh);
        }

        double worst = 0.0;

        for (size_t i = 0; i < impulse.size(); ++i)
        {
            // The allpass gives the low band the same phase shift the mid-high split gives the
            // upper bands, so all three sum as the processor's bands do.
            const auto low = allpassMidHigh.processSample (0, lowpassLowMid.processSample (0, impulse[i]));
            const auto upper = highpassLowMid.processSample (0, impulse[i]);
            const auto expected = low + lowpassMidHigh.processSample (0, upper) + highpassMidHigh.processSample (0, upper);
            worst = std::max (worst, static_cast<double> (std::abs (response[i] - expected)));
        }

        // 1e-6 allows only rounding, so any clamping or rewriting of a crossover setting would
        // fail.
        EXPECT_LT (worst, 1e-6) << c.rate << " Hz, crossovers " << c.lowMid << "/" << c.midHigh;
    }
}
