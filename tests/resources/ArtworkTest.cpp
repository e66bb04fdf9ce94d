// The drawn artwork against the table the window's controls rely on: PNG, 8-bit RGBA, exact pixel
// sizes and frame layouts; and the few things about the pictures that the controls depend on.
#include "EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <functional>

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

//==============================================================================
// How the artwork reads in the window at its default scale, 0.75 (300 x 640).
namespace
{
juce::Image atScale (const juce::Image& image, float scale)
{
    return image.rescaled (juce::roundToInt ((float) image.getWidth() * scale), juce::roundToInt ((float) image.getHeight() * scale),
                           juce::Graphics::highResamplingQuality);
}

/** The rows of `area` that hold text: pixels much brighter than the panels behind them. */
int textRows (const juce::Image& image, juce::Rectangle<int> area)
{
    int first = -1, last = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.45f)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

/** The pixels on the outermost rows and columns of `area` as bright as text. */
int brightPixelsOnEdges (const juce::Image& image, juce::Rectangle<int> area)
{
    int found = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const bool onEdge = y == area.getY() || y == area.getBottom() - 1 || x == area.getX() || x == area.getRight() - 1;
            if (onEdge && image.getPixelAt (x, y).getBrightness() > 0.45f)
                ++found;
        }
    return found;
}

/** How far from the middle of the thumb image its cap reaches, as a fraction of the image's width. */
float thumbCapReach()
{
    const auto thumb = decode ("slider_tab_png");
    const auto middle = (float) thumb.getWidth() * 0.5f;
    float reach = 0.0f;
    for (int y = 0; y < thumb.getHeight(); ++y)
        for (int x = 0; x < thumb.getWidth(); ++x)
            if (thumb.getPixelAt (x, y).getAlpha() > 128)
                reach = juce::jmax (reach, std::abs ((float) x + 0.5f - middle));
    return reach / (float) thumb.getWidth();
}

struct CaptionCase
{
    const char* text;
    juce::Rectangle<int> area; // in the 401 x 854 frame, around the caption and nothing else bright
};
} // namespace

TEST (Artwork, smallCaptionsAreAtLeastSixPixelsHighAtTheDefaultScale)
{
    const CaptionCase cases[] = {
        { "PRESET", { 217, 18, 51, 17 } },
        { "STORE", { 279, 18, 43, 17 } },
        { "BAND PUMP", { 299, 115, 61, 13 } },
        { "NOTE DIVISION", { 295, 175, 80, 14 } },
        { "L", { 284, 51, 8, 10 } },
        { "R", { 284, 60, 8, 10 } },
        { "crossover scale 20k", { 369, 231, 23, 16 } },
        { "crossover scale 20", { 369, 394, 23, 16 } },
    };

    const auto background = decode ("Vorn2_Back_png");
    const auto small = atScale (background, 0.75f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto area = (c.area.toFloat() * 0.75f).getSmallestIntegerContainer();
        EXPECT_GE (textRows (small, area), 6);
        // Still within their place: there at full size, and nothing of them at the edges of the area.
        EXPECT_GT (textRows (background, c.area), 0);
        EXPECT_EQ (brightPixelsOnEdges (background, c.area), 0);
    }
}

TEST (Artwork, thumbCapsStayInTheirPanelsAndOffTheCrossoverScale)
{
    const auto reach = thumbCapReach();
    ASSERT_GT (reach, 0.1f);

    // The release slider (x 165, 166 x 62) draws its max thumb at the end of its travel from x 269.2
    // to 331.2, its middle at 300.2; the shape panel ends at x 319.
    EXPECT_LE (300.2f + reach * 62.0f, 317.0f);

    // The crossover thumbs (x 325, 58 wide) have their middle at x 354; the scale begins at x 370.
    EXPECT_LE (354.0f + reach * 58.0f, 369.0f);
    const auto background = decode ("Vorn2_Back_png");
    EXPECT_GT (countPixels (background, { 370, 231, 23, 16 }, [] (juce::Colour c) { return c.getBrightness() > 0.6f; }), 10);
}

TEST (Artwork, presetIconsKeepAboveTheMeterFrame)
{
    // The save and delete buttons (16 x 32 at y 36) show a 16 x 16 frame at their top; the meter's
    // frame begins at y 49, so an icon must end by its row 11.
    for (auto* identifier : { "P_Save_png", "P_Reset_png", "P_Up_png", "P_Down_png" })
    {
        SCOPED_TRACE (identifier);
        const auto strip = decode (identifier);
        for (int k = 0; k < 2; ++k)
        {
            const auto frame = frameOf (strip, 2, k);
            EXPECT_EQ (countPixels (frame, { 0, 12, 16, 4 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0) << "frame " << k;
            EXPECT_GT (countPixels (frame, { 0, 0, 16, 12 }, [] (juce::Colour c) { return c.getAlpha() > 200; }), 50);
        }
    }

    // The meter's frame: the panel just above it (row 47, between the icons) is not the recess.
    const auto background = decode ("Vorn2_Back_png");
    EXPECT_LT (countPixels (background, { 300, 47, 85, 1 }, [] (juce::Colour c) { return c.getBrightness() < 0.07f; }), 5);
    EXPECT_GT (countPixels (background, { 300, 52, 85, 1 }, [] (juce::Colour c) { return c.getBrightness() < 0.07f; }), 60);
}
