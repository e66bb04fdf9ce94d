#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace vorn2::test
{
/** Paints a component and its children into a fresh transparent image of its size. */
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** The colour that marks frame k of a fixture strip: red and green carry the index. */
inline juce::Colour fixtureColour (int k)
{
    return juce::Colour ((juce::uint8) (k * 4), (juce::uint8) (255 - k * 4), (juce::uint8) 0x80);
}

/** The frame index a fixture colour stands for, or -1 for anything else (also nothing drawn). */
inline int fixtureFrame (juce::Colour c)
{
    if (c.getAlpha() != 255 || c.getBlue() != 0x80 || c.getRed() % 4 != 0 || c.getRed() + c.getGreen() != 255)
        return -1;
    return c.getRed() / 4;
}

/** A PNG film strip of `frames` solid frames, each painted in its fixture colour, plus `extraRows`
    rows of white below the last one. The encoded data lives for the whole run, so that the image
    cache (which keys on the data's address) never mistakes one fixture for another. */
inline const juce::MemoryBlock& fixtureStrip (int frameWidth, int frameHeight, int frames, int extraRows = 0)
{
    static std::map<std::tuple<int, int, int, int>, juce::MemoryBlock> cache;
    auto& block = cache[{ frameWidth, frameHeight, frames, extraRows }];
    if (block.isEmpty())
    {
        juce::Image image (juce::Image::ARGB, frameWidth, frameHeight * frames + extraRows, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        for (int k = 0; k < frames; ++k)
        {
            g.setColour (fixtureColour (k));
            g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
        }
        g.setColour (juce::Colours::white);
        g.fillRect (0, frameHeight * frames, frameWidth, extraRows);

        juce::MemoryOutputStream out (block, false);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    return block;
}

inline juce::Image fixtureImage (int frameWidth, int frameHeight, int frames, int extraRows = 0)
{
    const auto& block = fixtureStrip (frameWidth, frameHeight, frames, extraRows);
    return juce::ImageCache::getFromMemory (block.getData(), (int) block.getSize());
}

inline int countMatching (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++n;
    return n;
}

inline bool isBlank (const juce::Image& image)
{
    return countMatching (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }) == 0;
}
inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

inline juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}
} // namespace vorn2::test
