/*
 * Picks and draws one frame of a vertical knob film strip for a rotary slider. The shared base
 * maps the slider's value to a frame index and copies that frame into the slider's bounds. The
 * three concrete looks only supply their embedded strip and its frame size.
 */
#include "FilmStripLookAndFeel.h"

#include "EmbeddedResources.h"

#include <cmath>

int FilmStripKnobLookAndFeel::frameIndexFor (double value, double minimum, double maximum) noexcept
{
    const auto span = maximum - minimum;
    // Zero, negative, infinite and NaN spans are rejected, as are NaN values, before anything is
    // divided by the span. The negated comparison is what catches a NaN span.
    if (! (span > 0.0) || ! std::isfinite (span) || std::isnan (value))
        return 0;

    const auto fraction = juce::jlimit (0.0, 1.0, (value - minimum) / span);
    // Example: value 0.5 in a 0 to 1 range gives 0.5 * 63 = 31.5, rounded up to frame 32. The
    // fraction is already limited to 0..1, so the result stays within 0..63.
    return juce::jlimit (0, numFrames - 1, (int) std::ceil (fraction * (numFrames - 1)));
}

FilmStripKnobLookAndFeel::FilmStripKnobLookAndFeel (const char* imageData, int imageSize, int frameW, int frameH)
    : knobStrip (juce::ImageCache::getFromMemory (imageData, imageSize)),
      frameWidth (frameW),
      frameHeight (frameH)
{
}

void FilmStripKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float, float, float, juce::Slider& slider)
{
    // A strip that failed to decode leaves the slider undrawn.
    if (! knobStrip.isValid())
        return;

    const auto frame = frameIndexFor (slider.getValue(), slider.getMinimum(), slider.getMaximum());
    // The source rectangle starts frame * frameHeight pixels down the strip and is stretched over
    // the slider's bounds.
    g.drawImage (knobStrip, x, y, width, height, 0, frame * frameHeight, frameWidth, frameHeight, false);
}

CustomLookAndFeelA::CustomLookAndFeelA()
    : FilmStripKnobLookAndFeel (EmbeddedResources::vrn2_mixknob_png, EmbeddedResources::vrn2_mixknob_pngSize, 357, 330)
{
}

CustomLookAndFeelC::CustomLookAndFeelC()
    : FilmStripKnobLookAndFeel (EmbeddedResources::vrn2_release_png, EmbeddedResources::vrn2_release_pngSize, 330, 276)
{
}

CustomLookAndFeelD::CustomLookAndFeelD()
    : FilmStripKnobLookAndFeel (EmbeddedResources::vrn2_fader_png, EmbeddedResources::vrn2_fader_pngSize, 561, 186)
{
}
