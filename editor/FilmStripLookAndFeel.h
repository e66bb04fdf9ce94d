#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws a rotary slider as one frame of a 64-frame film strip (frames stacked top to bottom), the
    frame chosen by where the slider's value lies in its range. CustomLookAndFeelA, C and D differ only
    in their strip and frame size. */
class FilmStripKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr int numFrames = 64;

    /** The frame for a value: the fraction of the range times 63, rounded up, so frame 0 shows only at
        the minimum and frame 63 from 62/63 of the range on. An empty or non-finite range gives frame 0;
        values outside the range give the nearest end frame. */
    static int frameIndexFor (double value, double minimum, double maximum) noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

protected:
    FilmStripKnobLookAndFeel (const char* imageData, int imageSize, int frameWidth, int frameHeight);

private:
    juce::Image knobStrip;
    const int frameWidth, frameHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnobLookAndFeel)
};

/** Film-strip look of the rate, sync-rate, depth and gain knobs (vrn2_mixknob_png, 357 x 330 frames). */
class CustomLookAndFeelA : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelA();
};

/** Film-strip look of the attack and release bias knobs (vrn2_release_png, 330 x 276 frames). */
class CustomLookAndFeelC : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelC();
};

/** Film-strip look of the compressor threshold fader (vrn2_fader_png, 561 x 186 frames). */
class CustomLookAndFeelD : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelD();
};
