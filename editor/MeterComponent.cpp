/*
 * Turns two atomic level slots into LED film-strip bars. Each FilmStripComponent repaints on its
 * own 30 Hz timer, reads its slot during paint and maps the level to one frame of its strip.
 * MeterComponent decodes the LED image once, hands it to both strips and sizes them.
 */
#include "MeterComponent.h"

#include "EmbeddedResources.h"
#include "ParameterIDs.h"

#include <cmath>

FilmStripComponent::FilmStripComponent (const std::atomic<float>& sourceToShow, float opacityToUse)
    : source (&sourceToShow),
      opacity (opacityToUse)
{
}

FilmStripComponent::~FilmStripComponent()
{
    // Stops polling before the component's members are torn down.
    stopTimer();
}

void FilmStripComponent::setFilmStrip (juce::Image image, int frames)
{
    stripImage = std::move (image);
    numFrames = frames;
    // Polling starts only once there is a strip to show. Calling this again replaces the strip and
    // restarts the timer at the same rate.
    startTimerHz (30);
}

int FilmStripComponent::frameIndexFor (float level, int frames) noexcept
{
    if (frames <= 0 || std::isnan (level))
        return 0;

    // Limit first: a level far out of range (or infinite) must not overflow the rounding.
    const auto last = frames - 1;
    const auto limited = juce::jlimit (0.0f, 1.0f, level);
    const auto product = (float) last * limited;
    // Example: with 64 frames, level 0.5 gives 63 * 0.5 = 31.5, which rounds to 32. A level of 1.2
    // is first limited to 1 and shows frame 63.
    return juce::jlimit (0, last, juce::roundToInt (product));
}

void FilmStripComponent::paint (juce::Graphics& g)
{
    g.setOpacity (opacity);
    const auto level = source->load();

    if (numFrames <= 0 || ! stripImage.isValid())
        return;

    // The frame height is the image height divided by the frame count, truncated. The chosen frame
    // is stretched over the whole component.
    const auto frameHeight = stripImage.getHeight() / numFrames;
    const auto frame = frameIndexFor (level, numFrames);
    g.drawImage (stripImage, 0, 0, getWidth(), getHeight(),
                 0, frame * frameHeight, stripImage.getWidth(), frameHeight, false);
}

void FilmStripComponent::timerCallback()
{
    repaint();
}

MeterComponent::MeterComponent (const std::atomic<float>& left, const std::atomic<float>& right)
    : leftStrip (left, 1.0f),
      rightStrip (right, 1.0f)
{
    // ImageCache hands back the decoded image, and both strips share that one reference-counted
    // image.
    const auto led = juce::ImageCache::getFromMemory (EmbeddedResources::vrn2_led_png, EmbeddedResources::vrn2_led_pngSize);
    leftStrip.setFilmStrip (led, 64);
    rightStrip.setFilmStrip (led, 64);
    addAndMakeVisible (leftStrip);
    addAndMakeVisible (rightStrip);
}

void MeterComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Each bar takes a third of the meter's width and height. The right bar is added second, so it
    // paints over the left one where they overlap.
    leftStrip.setBounds (0, 0, w / 3, h / 3);
    rightStrip.setBounds (0, 9, w / 3, h / 3);
}
