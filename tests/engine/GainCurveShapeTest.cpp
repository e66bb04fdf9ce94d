#include "LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct ShapeSettings
{
    float attackStart, attackEnd, attackBias;
    float releaseStart, releaseEnd, releaseBias;
};

constexpr ShapeSettings defaultShape { 0.1f, 1.0f, 0.5f, 0.1f, 1.0f, 0.5f };
constexpr ShapeSettings fullWindows { 0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.5f };

/** The curve's attack and release laws written out in double precision, straight from their
    definition, as an oracle for the generator's single-precision code. */
double referenceShape (const ShapeSettings& shape, double x, double period, bool attack)
{
    const auto t = x / period * pi;

    if (attack)
    {
        const double s = shape.attackStart, b = shape.attackBias;
        const auto k = std::min (10.0, 1.0 / std::max (0.01, static_cast<double> (shape.attackEnd) - s));
        const auto angle = k * t - (k - 1.0) * s * (pi / 2) * (pi / 2);
        auto v = (1.0 - std::cos (angle)) * b + (1.0 - b) * std::sin (angle);
        const auto fadeEnd = (pi / 2 - (pi / 2) / k) * (s * pi / 2);

        if (t < fadeEnd)
        {
            const auto r = std::clamp ((t - (fadeEnd - pi / 20)) / (pi / 20), 0.0, 1.0);
            v *= (1.0 - std::cos (pi * r)) * 0.5;
        }

        return v;
    }

    const double s = shape.releaseStart, b = shape.releaseBias;
    const auto k = 1.0 / std::max (0.01, static_cast<double> (shape.releaseEnd) - s);
    const auto angle = k * t - (k - 1.0) * (s + 1.0) * pi / 2;
    return (1.0 + std::cos (angle)) * b + (1.0 - b) * std::sin (angle);
}

/** A generator prepared at 48 kHz with the transport playing, outside the processor. */
struct ShapeFixture : ::testing::Test
{
    double tempo = 120.0;
    float position = 0.0f;
    bool playing = true;
    GainHistoryBuffer history;
    std::unique_ptr<LFO> lfo = std::make_unique<LFO> (&tempo, &position, &playing, &history);

    void SetUp() override
    {
        lfo->prepare ({ 48000.0, 512, 2 });
        setShape (defaultShape);
    }

    void setShape (const ShapeSettings& shape)
    {
        lfo->attackAngleStart = shape.attackStart;
        lfo->attackAngleEnd = shape.attackEnd;
        lfo->attackBias = shape.attackBias;
        lfo->releaseAngleStart = shape.releaseStart;
        lfo->releaseAngleEnd = shape.releaseEnd;
        lfo->releaseBias = shape.releaseBias;
    }

    /** The shape value that one sample of generateSample used, recovered from its gain: from an
        envelope of 0 at depth 1 the gain is swing x coefficient x shape. */
    float firstSampleGain (double phase, int period, float depth = 1.0f)
    {
        return lfo->generateSample (phase, 1.0, period, period / 2, depth);
    }
};

struct WorkedExample
{
    ShapeSettings shape;
    float phase;
    bool attack;
    float expected;
    float tolerance;
};
} // namespace

TEST_F (ShapeFixture, WorkedExamplesOfOneCycleAtPeriod9600)
{
    const WorkedExample examples[] = {
        // Defaults: windows 0.1 to 1.0, biases 0.5.
        { defaultShape, 0.0f, true, -0.0127f, 1e-4f },
        { defaultShape, 2400.0f, true, 0.5423f, 1e-4f },
        { defaultShape, 4799.0f, true, 1.0677f, 1e-4f },
        { defaultShape, 4800.0f, false, 1.0087f, 1e-4f },
        { defaultShape, 7200.0f, false, 0.4507f, 1e-4f },
        { defaultShape, 8640.0f, false, 0.1046f, 1e-4f },
        // Full windows: the plain half-cosine-plus-sine cycle.
        { fullWindows, 0.0f, true, 0.0f, 1e-6f },
        { fullWindows, 2400.0f, true, 0.5f, 1e-5f },
        { fullWindows, 4799.0f, true, 0.99984f, 1e-5f },
        { fullWindows, 4800.0f, false, 1.0f, 1e-5f },
        { fullWindows, 7200.0f, false, 0.5f, 1e-5f },
    };

    for (const auto& example : examples)
    {
        setShape (example.shape);
        EXPECT_NEAR (lfo->getShapeValue (example.phase, 9600.0f, example.attack), example.expected, example.tolerance)
            << "phase " << example.phase << (example.attack ? " attack" : " release");
    }
}

TEST_F (ShapeFixture, ShapeFollowsItsLawAcrossTheSettingsRangeWithoutClamping)
{
    const ShapeSettings settings[] = {
        defaultShape,
        fullWindows,
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },  // empty windows: slopes capped at 10 and 100
        { 1.0f, 0.0f, 2.0f, 1.0f, 0.0f, 2.0f },  // reversed windows (same caps), top biases
        { 0.6f, 0.6f, 0.7f, 0.6f, 0.2f, 0.7f },
        { 0.5f, 0.6f, 2.0f, 0.3f, 0.35f, 1.3f },
        { 0.9f, 1.0f, 0.0f, 0.0f, 0.02f, 2.0f },
        { 0.25f, 0.75f, 1.0f, 0.6f, 0.61f, 0.0f },
    };

    for (const auto& shape : settings)
    {
        setShape (shape);

        for (float x = -1440.0f; x < 9600.0f; x += 37.0f)
        {
            for (const bool attack : { true, false })
            {
                const auto expected = referenceShape (shape, x, 9600.0, attack);
                // The steepest release angle grows to about 300: single precision keeps ~1e-4 there.
                EXPECT_NEAR (lfo->getShapeValue (x, 9600.0f, attack), expected, 2e-4 + 1e-5 * std::abs (expected))
                    << "x " << x << (attack ? " attack" : " release") << " biases " << shape.attackBias << "/" << shape.releaseBias;
            }
        }
    }
}

TEST_F (ShapeFixture, ExtremeSettingsSwingFarOutsideZeroToOneAndTheGainFollows)
{
    // Top attack bias over a narrow window: the shape runs through whole turns of its angle and
    // spans about -0.236 .. 4.236; at depth 1 the gain follows it, boosts and inverts included.
    setShape ({ 0.5f, 0.6f, 2.0f, 0.5f, 0.6f, 2.0f });
    float lowestShape = 10.0f, highestShape = -10.0f, lowestGain = 10.0f, highestGain = -10.0f;
    double phase = 0.0;

    for (int i = 0; i < 9600; ++i)
    {
        const auto x = static_cast<float> (phase);
        const auto shape = lfo->getShapeValue (x, 9600.0f, 4800.0f > x);
        lowestShape = std::min (lowestShape, shape);
        highestShape = std::max (highestShape, shape);

        const auto gain = lfo->generateSample (phase, 1.0, 9600, 4800, 1.0f);
        lowestGain = std::min (lowestGain, gain);
        highestGain = std::max (highestGain, gain);
    }

    EXPECT_NEAR (highestShape, 2.0f + std::sqrt (5.0f), 2e-3f);
    EXPECT_NEAR (lowestShape, 2.0f - std::sqrt (5.0f), 2e-3f);
    EXPECT_GT (highestGain, 4.0f);
    EXPECT_LT (lowestGain, -0.2f);
}

TEST_F (ShapeFixture, CycleRateSetsSmoothingTimeAndSwing)
{
    struct Row
    {
        int period;  // at 48 kHz
        float swing; // c
        float smoothingSeconds;
    };

    // 8 Hz exactly is still slow; above it the smoothing lengthens to 20 ms and shortens with the
    // square root of the rate, and the swing shrinks with it.
    const Row rows[] = { { 6000, 1.0f, 0.001f }, { 1500, 0.5f, 0.01f }, { 375, 0.25f, 0.005f }, { 96000, 1.0f, 0.001f } };

    for (const auto& row : rows)
    {
        lfo = std::make_unique<LFO> (&tempo, &position, &playing, &history);
        lfo->prepare ({ 48000.0, 512, 2 });
        setShape (fullWindows);

        // Phase at a fifth of the cycle: attack, outside the blend.
        const double x = row.period / 5;
        const auto shape = lfo->getShapeValue (static_cast<float> (x), static_cast<float> (row.period), true);
        const auto coefficient = 1.0 - std::exp (-1.0 / (48000.0 * row.smoothingSeconds));

        EXPECT_NEAR (firstSampleGain (x, row.period), row.swing * coefficient * shape, 1e-5) << "period " << row.period;
        EXPECT_NEAR (lfo->getEnvelope(), coefficient * shape, 1e-6) << "period " << row.period;
    }
}

TEST_F (ShapeFixture, DepthZeroGivesExactlyFullGain)
{
    setShape ({ 0.5f, 0.6f, 2.0f, 0.0f, 0.0f, 2.0f });
    double phase = 0.0;

    for (int i = 0; i < 9600; ++i)
        ASSERT_EQ (lfo->generateSample (phase, 1.0, 9600, 4800, 0.0f), 1.0f) << "sample " << i;
}

TEST_F (ShapeFixture, StoppedTransportInSyncHoldsFullGainPhaseAndEnvelope)
{
    double phase = 0.0;

    for (int i = 0; i < 1000; ++i)
        lfo->generateSample (phase, 1.0, 9600, 4800, 1.0f);

    const auto envelope = lfo->getEnvelope();
    ASSERT_NE (envelope, 0.0f);

    lfo->syncOn = true;
    playing = false;
    const auto heldPhase = phase;

    for (int i = 0; i < 500; ++i)
        ASSERT_EQ (lfo->generateSample (phase, 0.25, 1500, 3000, 1.0f), 1.0f);

    EXPECT_EQ (phase, heldPhase);
    EXPECT_EQ (lfo->getEnvelope(), envelope);

    // In free mode a stopped transport does not matter.
    lfo->syncOn = false;
    EXPECT_NE (lfo->generateSample (phase, 1.0, 9600, 4800, 1.0f), 1.0f);
    EXPECT_EQ (phase, heldPhase + 1.0);
}

TEST_F (ShapeFixture, PhaseWrapsAtThePeriodAndCountsUpFromBelowZero)
{
    double phase = 9598.0;
    lfo->generateSample (phase, 1.0, 9600, 4800, 1.0f);
    EXPECT_EQ (phase, 9599.0);
    lfo->generateSample (phase, 1.0, 9600, 4800, 1.0f);
    EXPECT_EQ (phase, 0.0);

    // Scaled domain of the short divisions: step 0.25, wrap at 1500.
    phase = 1499.75;
    lfo->generateSample (phase, 0.25, 1500, 3000, 1.0f);
    EXPECT_EQ (phase, 0.0);

    // A pre-roll phase counts up without wrapping; under the attack's fade-in the shape is 0.
    phase = -2000.0;

    for (int i = 0; i < 10; ++i)
        lfo->generateSample (phase, 1.0, 9600, 4800, 1.0f);

    EXPECT_EQ (phase, -1990.0);
    EXPECT_EQ (lfo->getShapeValue (-1990.0f, 9600.0f, true), 0.0f);
}

TEST_F (ShapeFixture, LastFifteenPercentBlendIntoTheNextCycleStart)
{
    setShape ({ 0.1f, 1.0f, 0.5f, 0.3f, 0.4f, 1.7f }); // a release far from 0 at the cycle's end
    const int period = 9600;
    const auto blendStart = static_cast<float> (period) - 0.15f * static_cast<float> (period);

    // From an envelope of 0 at depth 1 and a slow cycle, one sample's gain is coefficient x value.
    const auto coefficient = static_cast<float> (1.0 - std::exp (-1.0 / 48.0));
    auto valueAt = [&] (float x)
    {
        lfo = std::make_unique<LFO> (&tempo, &position, &playing, &history);
        lfo->prepare ({ 48000.0, 512, 2 });
        setShape ({ 0.1f, 1.0f, 0.5f, 0.3f, 0.4f, 1.7f });
        return firstSampleGain (x, period) / coefficient;
    };

    // At the blend's start its weight is 1: the plain release value.
    EXPECT_NEAR (valueAt (blendStart), lfo->getShapeValue (blendStart, 9600.0f, false), 1e-4f);

    // Just before the end it is (almost) the next cycle's first attack value, not the release's.
    const auto nextStart = lfo->getShapeValue (-1.0f, 9600.0f, true);
    EXPECT_NEAR (valueAt (9599.0f), nextStart, 1e-3f);
    EXPECT_GT (std::abs (lfo->getShapeValue (9599.0f, 9600.0f, false) - nextStart), 0.1f);

    // Halfway through the blend: the raised-cosine weight is one half.
    const auto middle = static_cast<float> (period) - 0.075f * static_cast<float> (period);
    const auto expected = 0.5f * lfo->getShapeValue (middle, 9600.0f, false) + 0.5f * lfo->getShapeValue (middle - 9600.0f, 9600.0f, true);
    EXPECT_NEAR (valueAt (middle), expected, 1e-4f);
}
