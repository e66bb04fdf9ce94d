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
    rendered side by side and cross-faded over 13 blocks before the new one is adopted. Every gain is
    pushed into the gain history.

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

    /** One gain value: shape, blend into the next cycle, smoothing and depth. Advances `phase` by
        `step`, wrapping it once at `period`. The phase is carried in double so that periods beyond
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
    int getPeriod() const noexcept { return period; }
    int getHalfPeriod() const noexcept { return halfPeriod; }
    int getPhase() const noexcept { return phase; }
    int getPendingPeriod() const noexcept { return pendingPeriod; }
    int getPendingPhase() const noexcept { return pendingPhase; }
    bool isCrossfading() const noexcept { return crossfading.load (std::memory_order_relaxed); }
    float getCrossfadeAmount() const noexcept { return crossfadeAmount; }
    float getEnvelope() const noexcept { return envelope; }

private:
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

    RateFactors getRateFactors (int period) const noexcept;
    ShapeConstants getShapeConstants() const noexcept;
    static float shapeValue (float phase, float period, bool attack, const ShapeConstants&) noexcept;
    float generateSample (double& phase, double step, int period, int halfPeriod, float depth, const RateFactors&,
                          const ShapeConstants&) noexcept;

    int computePeriod (bool sync, float rate, double tempo, double rateOfSamples) const noexcept;
    static void changePeriod (int& period, int& halfPeriod, int& phase, int newPeriod) noexcept;
    void followTempo (double tempo) noexcept;
    void updateRate (bool sync, float rate, double tempo) noexcept;
    void deriveBlockStartPhases (bool fading, int divisionIndex) noexcept;
    void renderAndApply (juce::dsp::AudioBlock<float>& block, double step, int cyclePeriod, int pendingCyclePeriod);

    double* hostBpm;
    float* ppqPosition;
    bool* isPlaying;

    float envelope = 0.0f;
    float smoothingTime = 0.05f;
    float sampleRateFloat = 44100.0f;
    float smoothingCoefficient = 0.0f;

    int phase = 0;
    int pendingPhase = 0;
    double sampleRate = 0.0;
    GainHistoryBuffer* gainHistory;

    int period = 0;
    int pendingPeriod = 0;
    int halfPeriod = 0;
    int pendingHalfPeriod = 0;

    // The rate value (hertz, or a division index) and mode of the pending curve, and of the current one.
    float lastRate = 0.0f;
    bool lastRateIsSync = true; // before the first block, as if division 0 had been set
    float currentRate = 0.0f;
    bool currentRateIsSync = false;
    double lastTempo = 120.0;

    float crossfadeAmount = 0.0f;
    juce::AudioBuffer<float> gainBuffer;
    juce::AudioBuffer<float> pendingGainBuffer;
    std::atomic<bool> crossfading { false };
    std::atomic<bool> commitPending { false };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> depthSmoother { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};
