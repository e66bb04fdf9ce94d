#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** One LED bar: polls a level slot 30 times a second and draws the frame of its film strip that
    matches the level (a linear peak amplitude, 1.0 full scale). */
class FilmStripComponent : public juce::Component,
                           private juce::Timer
{
public:
    /** Shows `source`, which must outlive the strip; no image and no timer until setFilmStrip. */
    FilmStripComponent (const std::atomic<float>& source, float opacity);
    ~FilmStripComponent() override;

    /** Takes the strip (numFrames frames stacked top to bottom) and (re)starts the 30 Hz timer. */
    void setFilmStrip (juce::Image image, int numFrames);

    /** The frame for a level: (numFrames - 1) * level rounded to the nearest (halfway to even), limited
        to the strip. A level that is not a number shows frame 0. */
    static int frameIndexFor (float level, int numFrames) noexcept;

    void paint (juce::Graphics&) override;

    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

private:
    void timerCallback() override;

    const std::atomic<float>* source;
    juce::Image stripImage;
    int numFrames = 0;
    float opacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripComponent)
};

/** The level meter: two LED bars on the processor's left and right level slots, the right bar nine
    pixels below the left one and drawn over it. Draws nothing itself. */
class MeterComponent : public juce::Component
{
public:
    MeterComponent (const std::atomic<float>& left, const std::atomic<float>& right);

    void resized() override;

    FilmStripComponent& getLeftStrip() noexcept { return leftStrip; }
    FilmStripComponent& getRightStrip() noexcept { return rightStrip; }

private:
    FilmStripComponent leftStrip;
    FilmStripComponent rightStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
