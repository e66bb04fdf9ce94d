#pragma once

#include <cmath>

/** Peak level of a signal: follows a rising input at once and falls back with a 0.1 s release. */
class PeakFollower
{
public:
    explicit PeakFollower (float newSampleRate) : sampleRate (newSampleRate)
    {
        releaseCoefficient = computeReleaseCoefficient();
    }

    /** Drops the level to 0 and recomputes the release for a new sample rate. */
    void reset (float newSampleRate)
    {
        sampleRate = newSampleRate;
        envelope = 0.0f;
        attackCoefficient = 1.0f;
        releaseCoefficient = computeReleaseCoefficient();
    }

    /** Steps the follower by one sample and returns the new level (a linear amplitude). */
    float process (float x) noexcept
    {
        const auto magnitude = std::abs (x);
        const auto coefficient = magnitude > envelope ? attackCoefficient : releaseCoefficient;
        envelope = (magnitude - envelope) * coefficient + envelope;
        return envelope;
    }

    float getLevel() const noexcept { return envelope; }

private:
    float computeReleaseCoefficient() const noexcept
    {
        const auto samples = sampleRate * releaseTime;
        return 1.0f - std::exp (-1.0f / samples);
    }

    float sampleRate;
    float envelope = 0.0f;
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 0.0f;
    float releaseTime = 0.1f;
};
