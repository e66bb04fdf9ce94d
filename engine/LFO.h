#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "GainHistoryBuffer.h"

#include <array>
#include <atomic>

/** The gain-curve generator: turns the pump's settings into one gain per sample and multiplies the
    middle band by it.

    The curve repeats once per period: the sample rate over the rate in hertz (free), or the length of
    a note division at the host tempo (sync), where every block takes its position in the cycle afresh
    from the host position. A new rate, division or mode does not jump: the old and the new curve are
    rendered side by side, each exactly as it would run alone, and cross-faded over 13 blocks before
    the new one is adopted. Every gain is pushed into the gain history.

    The inputs (syncOn .. releaseAngleEnd) are written by the pump stage at the start of each block;
    everything runs on the audio thread. */
class LFO
{
public:
    LFO (double* hostBpm, float* ppqPosition, bool* isPlaying, GainHistoryBuffer* gainHistory);

    /** Sizes the work buffers for the largest block announced; keeps the curve running (a new sample
        rate rescales its periods and phases so that rates and positions stay the same in time). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Multiplies the first two channels of the block in place by the gain curve. Never allocates. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    //==============================================================================
    /** The shape of one cycle at `phase` samples into a cycle of `period` samples, from the attack
        formula or the release formula. Not limited to 0..1. */
    float getShapeValue (float phase, float period, bool attack) const noexcept;

    /** One gain value: shape, blend into the next cycle, smoothing (of the current curve's envelope)
        and depth; full gain without a step while synced with the transport stopped. Advances `phase`
        by `step`, wrapping it once at `period`. The phase is carried in double so that periods beyond
        2^24 samples still advance; below that every value equals the single-precision result. */
    float generateSample (double& phase, double step, int period, int halfPeriod, float depth) noexcept;

    //==============================================================================
    /** Length of one cycle in quarter notes for each entry of rateDivisions. */
    static constexpr std::array<float, 9> syncDivisionBeats { 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f };

    /** Bounds of every period, in samples, whatever tempo or rate arrives. */
    static constexpr int minPeriod = 16;
    static constexpr int maxPeriod = 1 << 30;

    /** Blocks a cross-fade lasts: the pending curve's weight steps by 0.08 per block from 0 to 0.96. */
    static constexpr float crossfadeStep = 0.08f;

    //==============================================================================
    // Inputs, written by the pump stage before each block.
    std::atomic<bool> syncOn { false };
    std::atomic<float> rateHz { 1.0f };
    std::atomic<float> syncIndex { 1.0f };
    std::atomic<float> depth { 0.5f };
    std::atomic<float> attackBias { 0.5f };
    std::atomic<float> releaseBias { 0.5f };
    std::atomic<float> attackAngleStart { 0.5f };
    std::atomic<float> attackAngleEnd { 0.5f };
    std::atomic<float> releaseAngleStart { 0.5f };
    std::atomic<float> releaseAngleEnd { 0.5f };

    //==============================================================================
    // The running curve, as the last block left it.
    int getPeriod() const noexcept { return current.period; }
    int getHalfPeriod() const noexcept { return current.halfPeriod; }
    int getPhase() const noexcept { return current.phase; }
    int getPendingPeriod() const noexcept { return pending.period; }
    int getPendingPhase() const noexcept { return pending.phase; }
    bool isCrossfading() const noexcept { return crossfading.load (std::memory_order_relaxed); }
    float getCrossfadeAmount() const noexcept { return crossfadeAmount; }
    float getEnvelope() const noexcept { return current.envelope; }

private:
    /** One curve: what it was set to and where it stands. The current and the pending curve each
        have their own, so that while a fade renders them side by side each runs exactly as it would
        alone: its own mode, division, period, phase domain and smoothing. */
    struct Curve
    {
        float rate = 0.0f;   // hertz (free) or division index (sync)
        bool sync = false;
        int period = 0;      // samples per cycle; 0 before the first block
        int halfPeriod = 0;  // end of the attack half, in samples (never scaled)
        int phase = 0;       // position in the cycle, in the curve's phase domain
        float envelope = 0.0f;

        /** The division's length in quarter notes, 1 in free mode. */
        float divisionLength() const noexcept;
        /** How far the phase moves per sample: below 1 for the three shortest divisions, whose phase
            runs in a domain scaled by the division's length. */
        double phaseStep() const noexcept;
        /** Where the phase wraps: the period, scaled like the step. */
        int cycleLength() const noexcept;
    };

    /** What one sample's smoothing and gain scaling depend on: the cycle rate of its curve. */
    struct RateFactors
    {
        float swing = 1.0f;                 // c: scales the envelope's swing for fast cycles
        float smoothingTime = 0.001f;       // seconds
        float smoothingCoefficient = 0.0f;
    };

    /** What the shape settings make of the attack and release formulas; fixed for a block. */
    struct ShapeConstants
    {
        float attackSlope, attackOffset, attackBias, attackFadeEnd;
        float releaseSlope, releaseOffset, releaseBias;
    };

    /** One curve as it runs through the samples of one block. */
    struct CurveRun
    {
        CurveRun (Curve& curveToRun, const LFO& owner) noexcept;

        Curve& curve;
        double phase;
        double step;
        int cycle;
        RateFactors factors;
        bool holds; // synced with the transport stopped: full gain, nothing moves
    };

    RateFactors getRateFactors (int period) const noexcept;
    ShapeConstants getShapeConstants() const noexcept;
    static float shapeValue (float phase, float period, bool attack, const ShapeConstants&) noexcept;
    static float generateSample (double& phase, double step, int period, int halfPeriod, float depth, float& envelope,
                                 const RateFactors&, const ShapeConstants&) noexcept;

    int computePeriod (bool sync, float rate, double tempo, double rateOfSamples) const noexcept;
    void setUp (Curve& curve, bool sync, float rate, double tempo) const noexcept;
    static void changePeriod (Curve& curve, int newPeriod) noexcept;
    void followTempo (double tempo) noexcept;
    void updateRate (bool sync, float rate, double tempo) noexcept;
    void deriveBlockStartPhase (Curve& curve) const noexcept;
    void renderAndApply (juce::dsp::AudioBlock<float>& block, bool fading);

    double* hostBpm;
    float* ppqPosition;
    bool* isPlaying;

    double sampleRate = 0.0;
    float sampleRateFloat = 44100.0f;
    GainHistoryBuffer* gainHistory;

    // The curve that plays, and the one a fade brings in. Outside a fade the pending curve keeps
    // the rate value and mode last taken (before the first block, as if division 0 had been set).
    Curve current;
    Curve pending { 0.0f, true };
    double lastTempo = 120.0;

    float crossfadeAmount = 0.0f;
    juce::AudioBuffer<float> gainBuffer;
    juce::AudioBuffer<float> pendingGainBuffer;
    std::atomic<bool> crossfading { false };
    std::atomic<bool> commitPending { false };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> depthSmoother { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};
