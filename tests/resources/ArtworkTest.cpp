// The drawn artwork against the table the window's controls rely on: PNG, 8-bit RGBA, exact pixel
// sizes and frame layouts; and the few things about the pictures that the controls depend on.
#include "EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace
{
struct PngHeader
{
    bool valid = false;
    juce::uint32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};

juce::uint32 bigEndian32 (const unsigned char* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}

PngHeader readHeader (const void* data, size_t size)
{
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    PngHeader h;
    const auto* p = static_cast<const unsigned char*> (data);
    if (size < 33 || std::memcmp (p, signature, 8) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return h;
    h.valid = true;
    h.width = bigEndian32 (p + 16);
    h.height = bigEndian32 (p + 20);
    h.bitDepth = p[24];
    h.colourType = p[25];
    return h;
}

struct ArtworkCase
{
    const char* identifier;
    int width, height, frames; // 0: any size, one frame
};

// The images the window reads, with their frame layouts; every other PNG entry may be any image.
const ArtworkCase readImages[] = {
    { "band_slider_bar_png", 11, 171, 1 },
    { "bias_slider_bar_png", 171, 94, 1 },
    { "slider_tab_png", 102, 102, 1 },
    { "P_Down_png", 16, 32, 2 },
    { "P_Reset_png", 16, 32, 2 },
    { "P_Save_png", 16, 32, 2 },
    { "P_Up_png", 16, 32, 2 },
    { "pwr_offon_png", 37, 68, 2 },
    { "cmpbtn_png", 60, 108, 2 },
    { "Vorn2_Back_png", 401, 854, 1 },
    { "vrn2_fader_png", 561, 11904, 64 },
    { "vrn2_led_png", 405, 7680, 64 },
    { "vrn2_mixknob_png", 357, 21120, 64 },
    { "vrn2_release_png", 330, 17664, 64 },
};

const ArtworkCase* findCase (const juce::String& identifier)
{
    for (auto& c : readImages)
        if (identifier == c.identifier)
            return &c;
    return nullptr;
}

juce::Image decode (const char* identifier)
{
    int size = 0;
    const auto* data = EmbeddedResources::findResource (identifier, size);
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Image frameOf (const juce::Image& strip, int frames, int k)
{
    const auto h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, k * h, strip.getWidth(), h });
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++n;
    return n;
}
} // namespace

TEST (Artwork, everyImageIsAnRgbaPngOfItsTableSizeAndFrameLayout)
{
    int checkedReadImages = 0;
    for (int i = 0; i < EmbeddedResources::namedResourceListSize; ++i)
    {
        const juce::String identifier (EmbeddedResources::resourceNames[i]);
        if (! identifier.endsWith ("_png"))
            continue;
        SCOPED_TRACE (identifier.toStdString());

        int size = 0;
        const auto* data = EmbeddedResources::findResource (identifier.toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        const auto header = readHeader (data, (size_t) size);
        ASSERT_TRUE (header.valid);
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, 6); // truecolour with alpha

        if (const auto* c = findCase (identifier))
        {
            ++checkedReadImages;
            EXPECT_EQ ((int) header.width, c->width);
            EXPECT_EQ ((int) header.height, c->height);
            EXPECT_EQ ((int) header.height % c->frames, 0);
        }

        // The framework must be able to decode every entry.
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), (int) header.width);
        EXPECT_EQ (image.getHeight(), (int) header.height);
    }
    EXPECT_EQ (checkedReadImages, (int) std::size (readImages));
}

TEST (Artwork, everyFrameOfAStripDiffersFromTheNext)
{
    for (auto* identifier : { "vrn2_mixknob_png", "vrn2_release_png", "vrn2_fader_png", "vrn2_led_png",
                              "P_Down_png", "P_Up_png", "P_Save_png", "P_Reset_png", "pwr_offon_png", "cmpbtn_png" })
    {
        SCOPED_TRACE (identifier);
        const auto* c = findCase (identifier);
        const auto strip = decode (identifier);
        for (int k = 0; k + 1 < c->frames; ++k)
            EXPECT_FALSE (sameImage (frameOf (strip, c->frames, k), frameOf (strip, c->frames, k + 1))) << "frames " << k << " and " << k + 1;
    }
}

TEST (Artwork, ledFramesAreLitOnlyInTheRowsTheMeterShows)
{
    // The meter shows the right bar nine of 26 rows below the left one and over it: a frame may draw
    // only into its top 9/26 (41 of 120 rows); below it must stay clear.
    const auto strip = decode ("vrn2_led_png");
    const auto isLit = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getBrightness() > 0.6f && c.getSaturation() > 0.4f; };
    for (int k = 0; k < 64; ++k)
    {
        const auto frame = frameOf (strip, 64, k);
        EXPECT_EQ (countPixels (frame, { 0, 41, frame.getWidth(), frame.getHeight() - 41 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0) << "frame " << k;
    }

    const auto lit0 = countPixels (frameOf (strip, 64, 0), { 0, 0, 405, 41 }, isLit);
    const auto lit32 = countPixels (frameOf (strip, 64, 32), { 0, 0, 405, 41 }, isLit);
    const auto lit63 = countPixels (frameOf (strip, 64, 63), { 0, 0, 405, 41 }, isLit);
    EXPECT_EQ (lit0, 0);
    EXPECT_GT (lit32, 0);
    EXPECT_GT (lit63, lit32);

    // The lit length follows the level: frame 32 (level 0.5) is lit about halfway along.
    const auto frame32 = frameOf (strip, 64, 32);
    EXPECT_GT (countPixels (frame32, { 0, 0, 180, 41 }, isLit), 0);
    EXPECT_EQ (countPixels (frame32, { 230, 0, 175, 41 }, isLit), 0);
}

TEST (Artwork, backgroundIsOpaqueEverywhere)
{
    const auto background = decode ("Vorn2_Back_png");
    EXPECT_EQ (countPixels (background, background.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 255; }), 0);
}

TEST (Artwork, knobPointerSweepsClockwiseWithTheFrames)
{
    // Frame 0 lights the arc only at its start (lower left); frame 63 lights it to its end (lower
    // right). The accent is the most saturated colour in a knob frame.
    const auto strip = decode ("vrn2_mixknob_png");
    const auto isAccent = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getSaturation() > 0.5f && c.getBrightness() > 0.5f; };
    const auto lowerLeft = juce::Rectangle<int> (0, 200, 150, 130);
    const auto lowerRight = juce::Rectangle<int> (207, 200, 150, 130);

    const auto first = frameOf (strip, 64, 0);
    const auto last = frameOf (strip, 64, 63);
    EXPECT_EQ (countPixels (first, lowerRight, isAccent), 0);
    EXPECT_GT (countPixels (last, lowerRight, isAccent), 100);
    EXPECT_GT (countPixels (last, lowerLeft, isAccent), 100);
}
