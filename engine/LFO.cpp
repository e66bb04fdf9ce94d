#include "LFO.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;
constexpr float twentiethPi = 0.15707964f;

/** A division index as the table takes it, whatever arrives (NaN and out-of-range values included). */
int divisionIndexOf (float value) noexcept
{
    if (! (value > 0.0f))
        return 0;

    return value >= 8.0f ? 8 : static_cast<int> (value);
}
} // namespace

LFO::LFO (double* hostBpmToUse, float* ppqPositionToUse, bool* isPlayingToUse, GainHistoryBuffer* gainHistoryToUse)
    : hostBpm (hostBpmToUse), ppqPosition (ppqPositionToUse), isPlaying (isPlayingToUse), gainHistory (gainHistoryToUse)
{
}

//==============================================================================
float LFO::Curve::divisionLength() const noexcept
{
    return sync ? syncDivisionBeats[static_cast<std::size_t> (divisionIndexOf (rate))] : 1.0f;
}

double LFO::Curve::phaseStep() const noexcept
{
    const auto m = divisionLength();
    return m < 1.0f ? static_cast<double> (m) : 1.0;
}

int LFO::Curve::cycleLength() const noexcept
{
    const auto m = divisionLength();
    return m < 1.0f ? juce::jmax (1, static_cast<int> (static_cast<float> (period) * m)) : period;
}

LFO::CurveRun::CurveRun (Curve& curveToRun, const LFO& owner) noexcept
    : curve (curveToRun),
      phase (curveToRun.phase),
      step (curveToRun.phaseStep()),
      cycle (curveToRun.cycleLength()),
      factors (owner.getRateFactors (cycle)),
      holds (curveToRun.sync && ! *owner.isPlaying)
{
}

//==============================================================================
void LFO::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto newSampleRate = spec.sampleRate;

    // Periods and phases are counted in samples: at a new sample rate they are recomputed so that the
    // curve keeps its rate in hertz (or its division at the tempo) and its place in the cycle.
    if (sampleRate > 0.0 && newSampleRate > 0.0 && newSampleRate != sampleRate && current.period > 0)
    {
        changePeriod (current, computePeriod (current.sync, current.rate, lastTempo, newSampleRate));

        if (crossfading.load (std::memory_order_relaxed))
            changePeriod (pending, computePeriod (pending.sync, pending.rate, lastTempo, newSampleRate));
    }

    sampleRate = newSampleRate;
    sampleRateFloat = static_cast<float> (newSampleRate);

    if (sampleRate > 0.0)
        depthSmoother.reset (sampleRate, 0.5); // also ends a glide in progress at its target

    const auto capacity = juce::jmax (1, static_cast<int> (spec.maximumBlockSize));
    gainBuffer.setSize (1, capacity);
    pendingGainBuffer.setSize (1, capacity);
}

void LFO::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const double tempo = *hostBpm;

    // Without a usable tempo the block passes untouched and nothing of the curve moves.
    if (! (tempo > 0.0) || ! std::isfinite (tempo))
        return;

    if (! (sampleRate > 0.0))
        return;

    const bool sync = syncOn.load (std::memory_order_relaxed);
    const float rate = sync ? static_cast<float> (divisionIndexOf (syncIndex.load (std::memory_order_relaxed)))
                            : rateHz.load (std::memory_order_relaxed);

    if (current.period == 0)
        setUp (current, sync, rate, tempo);

    bool commit = true;

    if (commitPending.compare_exchange_strong (commit, false))
    {
        current = pending;
        crossfading.store (false);
    }

    followTempo (tempo);
    updateRate (sync, rate, tempo);

    // Each curve takes its block-start position from the host in its own mode and division, so a
    // fade never moves the curve it fades out.
    const bool fading = crossfading.load (std::memory_order_relaxed);

    if (current.sync)
        deriveBlockStartPhase (current);

    if (fading && pending.sync)
        deriveBlockStartPhase (pending);

    depthSmoother.setTargetValue (depth.load (std::memory_order_relaxed));
    renderAndApply (block, fading);

    if (fading)
    {
        crossfadeAmount += crossfadeStep;

        if (crossfadeAmount >= 1.0f)
        {
            crossfadeAmount = 0.0f;
            commitPending.store (true);
        }
    }
}

//==============================================================================
int LFO::computePeriod (bool sync, float rate, double tempo, double rateOfSamples) const noexcept
{
    double samples;

    if (sync)
        samples = rateOfSamples / ((tempo / 60.0) / static_cast<double> (syncDivisionBeats[static_cast<std::size_t> (divisionIndexOf (rate))]));
    else
        samples = rateOfSamples / static_cast<double> (rate);

    if (! (samples < static_cast<double> (maxPeriod)))
        return maxPeriod;

    if (samples < static_cast<double> (minPeriod))
        return minPeriod;

    return static_cast<int> (samples);
}

void LFO::setUp (Curve& curve, bool sync, float rate, double tempo) const noexcept
{
    curve.rate = rate;
    curve.sync = sync;
    curve.period = computePeriod (sync, rate, tempo, sampleRate);
    curve.halfPeriod = static_cast<int> (0.5f * static_cast<float> (curve.period));
}

void LFO::changePeriod (Curve& curve, int newPeriod) noexcept
{
    if (newPeriod == curve.period)
        return;

    if (curve.period > 0)
        curve.phase = static_cast<int> (static_cast<double> (curve.phase) * newPeriod / curve.period);

    curve.period = newPeriod;
    curve.halfPeriod = static_cast<int> (0.5f * static_cast<float> (newPeriod));
}

void LFO::followTempo (double tempo) noexcept
{
    // A synced curve follows the tempo at every block; its phase comes from the host position anyway.
    lastTempo = tempo;

    if (current.sync)
        changePeriod (current, computePeriod (true, current.rate, tempo, sampleRate));

    if (pending.sync && crossfading.load (std::memory_order_relaxed))
        changePeriod (pending, computePeriod (true, pending.rate, tempo, sampleRate));
}

void LFO::updateRate (bool sync, float rate, double tempo) noexcept
{
    // A switch of mode is a change of rate even when hertz and division index are equal in number.
    if (rate == pending.rate && sync == pending.sync)
        return;

    // A change during a fade waits for the commit; the first block after it starts the next fade.
    if (! crossfading.load (std::memory_order_relaxed))
    {
        setUp (pending, sync, rate, tempo);

        // The new curve starts at the same fraction of its cycle as the current one, each counted
        // in its own phase domain, and its smoothing starts from where the current one stands.
        const auto fraction = static_cast<float> (current.phase) / static_cast<float> (current.cycleLength());
        pending.phase = static_cast<int> (static_cast<float> (pending.cycleLength()) * fraction);
        pending.envelope = current.envelope;
    }

    crossfading.store (true);
}

void LFO::deriveBlockStartPhase (Curve& curve) const noexcept
{
    const auto divisionIndex = divisionIndexOf (curve.rate);
    const auto m = syncDivisionBeats[static_cast<std::size_t> (divisionIndex)];
    const auto q = *ppqPosition;
    const double position = std::isfinite (q) ? static_cast<double> (q) : 0.0;

    // Worked in double, where every step is exact for any finite position; the results are the
    // single-precision values.
    float cyclePosition;

    if (divisionIndex < 3)
    {
        // Quarter notes already run in the current cycle (not divided by the division's length).
        cyclePosition = static_cast<float> (position - std::trunc (position / m) * m);
    }
    else
    {
        // Fraction of the cycle already run, counted from the last multiple of the division.
        const double whole = std::trunc (position);
        const double cycleStart = whole - std::fmod (whole, static_cast<double> (static_cast<int> (m)));
        cyclePosition = static_cast<float> ((position - cycleStart) / m);
    }

    curve.phase = static_cast<int> (std::nearbyint (static_cast<float> (curve.period) * cyclePosition));
}

void LFO::renderAndApply (juce::dsp::AudioBlock<float>& block, bool fading)
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto numChannels = juce::jmin (2, static_cast<int> (block.getNumChannels()));
    const auto capacity = gainBuffer.getNumSamples();

    // The smoothing and swing depend only on each curve's cycle length, and the formulas' slopes and
    // offsets only on the shape settings: all fixed for the block.
    CurveRun run (current, *this);
    CurveRun pendingRun = fading ? CurveRun (pending, *this) : run; // outside a fade never rendered
    const auto shape = getShapeConstants();

    auto* gains = gainBuffer.getWritePointer (0);
    auto* pendingGains = pendingGainBuffer.getWritePointer (0);

    const auto x = crossfadeAmount;
    const auto oneMinusX = 1.0f - x;

    auto nextGain = [&shape] (CurveRun& r, float d)
    {
        if (r.holds)
            return 1.0f;

        return generateSample (r.phase, r.step, r.cycle, r.curve.halfPeriod, d, r.curve.envelope, r.factors, shape);
    };

    // A block longer than the buffers (not prepared for) is rendered in pieces; the curve runs on.
    for (int start = 0; start < numSamples; start += capacity)
    {
        const auto count = juce::jmin (capacity, numSamples - start);

        for (int i = 0; i < count; ++i)
        {
            const auto d = depthSmoother.getNextValue();
            gains[i] = nextGain (run, d);
            auto historyValue = gains[i];

            if (fading)
            {
                pendingGains[i] = nextGain (pendingRun, d);
                historyValue = (historyValue + pendingGains[i]) * 0.5f;
            }

            gainHistory->push (historyValue);
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = block.getChannelPointer (static_cast<std::size_t> (channel)) + start;

            if (! fading)
            {
                juce::FloatVectorOperations::multiply (samples, gains, count);
                continue;
            }

            for (int i = 0; i < count; ++i)
            {
                const auto input = samples[i];
                samples[i] = input * gains[i] * oneMinusX + input * pendingGains[i] * x;
            }
        }
    }

    current.phase = static_cast<int> (run.phase);

    if (fading)
        pending.phase = static_cast<int> (pendingRun.phase);
}

//==============================================================================
float LFO::getShapeValue (float x, float cycle, bool attack) const noexcept
{
    return shapeValue (x, cycle, attack, getShapeConstants());
}

LFO::ShapeConstants LFO::getShapeConstants() const noexcept
{
    ShapeConstants shape;

    // Attack: the slope is capped at 10, and the window's start is scaled by pi/2 twice.
    const auto attackStart = attackAngleStart.load (std::memory_order_relaxed);
    const auto attackEnd = attackAngleEnd.load (std::memory_order_relaxed);
    shape.attackSlope = std::min (10.0f, 1.0f / std::max (0.01f, attackEnd - attackStart));
    shape.attackOffset = (shape.attackSlope - 1.0f) * attackStart * halfPi * halfPi;
    shape.attackBias = attackBias.load (std::memory_order_relaxed);

    // Where the attack's angle passes 0: before it the attack fades in.
    shape.attackFadeEnd = (halfPi - halfPi / shape.attackSlope) * (attackStart * halfPi);

    // Release: no cap on the slope (up to 100).
    const auto releaseStart = releaseAngleStart.load (std::memory_order_relaxed);
    const auto releaseEnd = releaseAngleEnd.load (std::memory_order_relaxed);
    shape.releaseSlope = 1.0f / std::max (0.01f, releaseEnd - releaseStart);
    shape.releaseOffset = (shape.releaseSlope - 1.0f) * (releaseStart + 1.0f) * halfPi;
    shape.releaseBias = releaseBias.load (std::memory_order_relaxed);

    return shape;
}

float LFO::shapeValue (float x, float cycle, bool attack, const ShapeConstants& shape) noexcept
{
    const auto t = (x / cycle) * pi;

    if (attack)
    {
        const auto b = shape.attackBias;
        const auto angle = shape.attackSlope * t - shape.attackOffset;
        auto v = (1.0f + std::sin (angle - halfPi)) * b + (1.0f - b) * std::sin (angle);

        // Before the angle reaches 0 the attack fades in over a raised cosine a twentieth of the
        // cycle wide, so the curve starts from silence rather than from a negative swing.
        if (t < shape.attackFadeEnd)
        {
            auto r = (t - (shape.attackFadeEnd - twentiethPi)) / twentiethPi;
            r = std::min (r, 1.0f);
            r = std::max (r, 0.0f);
            v = v * (1.0f - std::cos (pi * r)) * 0.5f;
        }

        return v;
    }

    const auto b = shape.releaseBias;
    const auto angle = shape.releaseSlope * t - shape.releaseOffset;
    return (1.0f + std::sin (angle + halfPi)) * b + (1.0f - b) * std::sin (angle);
}

LFO::RateFactors LFO::getRateFactors (int cycle) const noexcept
{
    RateFactors factors;
    const auto cycleRate = static_cast<float> (sampleRate / static_cast<double> (static_cast<float> (cycle)));

    // Fast cycles are smoothed longer and swing less, so that they do not click.
    if (cycleRate > 8.0f)
    {
        factors.swing = std::pow (8.0f / cycleRate, 0.5f);
        factors.smoothingTime = 0.02f * factors.swing;
    }
    else
    {
        factors.smoothingTime = 0.001f;
        factors.swing = 1.0f;
    }

    factors.smoothingCoefficient = 1.0f - std::exp (-1.0f / (sampleRateFloat * factors.smoothingTime));
    return factors;
}

float LFO::generateSample (double& curvePhase, double step, int cycle, int half, float depthNow) noexcept
{
    // A synced pump holds still while the host's transport stands.
    if (! *isPlaying && syncOn.load (std::memory_order_relaxed))
        return 1.0f;

    return generateSample (curvePhase, step, cycle, half, depthNow, current.envelope, getRateFactors (cycle), getShapeConstants());
}

float LFO::generateSample (double& curvePhase, double step, int cycle, int half, float depthNow, float& envelope,
                           const RateFactors& factors, const ShapeConstants& shape) noexcept
{
    const auto x = static_cast<float> (curvePhase);
    const auto p = static_cast<float> (cycle);
    auto v = shapeValue (x, p, static_cast<float> (half) > x, shape);

    // The last 15 % of the cycle blends into the start of the next one, so the cycle joins up
    // without a step whatever the release does.
    const auto blendLength = 0.15f * p;

    if (x > p - blendLength)
    {
        const auto w = (1.0f - std::cos ((p - x) / blendLength * pi)) * 0.5f;
        const auto nextCycleStart = shapeValue (x - p, p, true, shape);
        v = v * w + (1.0f - w) * nextCycleStart;
    }

    envelope = envelope + (v - envelope) * factors.smoothingCoefficient;
    const auto gain = 1.0f - (1.0f - factors.swing * envelope) * depthNow;

    curvePhase += step;

    if (curvePhase >= static_cast<double> (cycle))
        curvePhase -= static_cast<double> (cycle);

    return gain;
}
