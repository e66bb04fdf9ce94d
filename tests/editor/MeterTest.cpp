// Level meter: the LED frame for a level (colour-coded fixture strip), the strips' timers and the
// meter's layout.
#include "MeterComponent.h"
#include "RenderHelpers.h"

#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vorn2::test;

namespace
{
// One row of the table: a label printed on failure, the level stored into the atomic, and the
// frame index the strip must show for it.
struct LevelCase
{
    const char* what;
    float level;
    int frame;
};
} // namespace

TEST (FilmStripComponent, showsTheLevelsFrameRoundedToTheNearestAndKeptInTheStrip)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // With 64 frames the index is the level times 63, rounded and then kept within 0 to 63: 0.0079
    // × 63 ≈ 0.498 gives 0, 0.008 × 63 ≈ 0.504 gives 1, and NaN gives frame 0.
    const LevelCase cases[] = {
        { "silence", 0.0f, 0 },
        { "below half a frame", 0.0079f, 0 },
        { "just above half a frame", 0.008f, 1 },
        { "half scale, 31.5 to the even 32", 0.5f, 32 },
        { "full scale", 1.0f, 63 },
        { "clipping", 2.0f, 63 },
        { "negative", -1.0f, 0 },
        { "not a number", nan, 0 },
        { "infinite", inf, 63 },
        { "minus infinite", -inf, 0 },
        { "huge", 1.0e30f, 63 },
    };

    std::atomic<float> level { 0.0f };
    // Each case only stores into level before rendering, so what the strip draws follows the
    // atomic it was built with.
    FilmStripComponent strip (level, 1.0f);
    strip.setFilmStrip (fixtureImage (6, 3, 64), 64);
    strip.setSize (6, 3);
    for (const auto& c : cases)
    {
        level = c.level;
        // fixtureFrame reads back which frame a pixel came from, so the centre pixel (3, 1) of the
        // 6×3 strip identifies the frame drawn.
        EXPECT_EQ (fixtureFrame (render (strip).getPixelAt (3, 1)), c.frame) << c.what;
        // The static mapping must give the same index as the drawn result for each level.
        EXPECT_EQ (FilmStripComponent::frameIndexFor (c.level, 64), c.frame) << c.what;
    }
}

TEST (FilmStripComponent, drawsNothingAndRunsNoTimerUntilGivenAStrip)
{
    std::atomic<float> level { 0.7f };
    FilmStripComponent strip (level, 1.0f);
    strip.setSize (20, 10);
    EXPECT_FALSE (strip.isTimerRunning());
    EXPECT_TRUE (isBlank (render (strip)));

    strip.setFilmStrip (fixtureImage (6, 3, 64), 64);
    EXPECT_TRUE (strip.isTimerRunning());
    // The strip's timer starts only once a strip is set, with a 33 ms interval.
    EXPECT_EQ (strip.getTimerInterval(), 33);
    EXPECT_FALSE (isBlank (render (strip)));

    // A frame count of 0 or a null image draws nothing; the timer keeps running.
    strip.setFilmStrip (fixtureImage (6, 3, 64), 0);
    EXPECT_TRUE (isBlank (render (strip)));
    strip.setFilmStrip ({}, 64);
    EXPECT_TRUE (isBlank (render (strip)));
    EXPECT_TRUE (strip.isTimerRunning());
}

TEST (FilmStripComponent, rowsLeftOverBelowTheLastWholeFrameAreNeverShown)
{
    std::atomic<float> level { 1.0f };
    FilmStripComponent strip (level, 1.0f);
    // Level 1.0 must show frame 7 in both the top row and the bottom row (row 3), so frame 7 is
    // taken as rows 28 to 31 and the 3 rows after them are skipped.
    strip.setFilmStrip (fixtureImage (4, 4, 8, 3), 8); // 35 rows: frames of 4, 3 white rows left over
    strip.setSize (4, 4);
    const auto image = render (strip);
    EXPECT_EQ (fixtureFrame (image.getPixelAt (1, 0)), 7);
    EXPECT_EQ (fixtureFrame (image.getPixelAt (1, 3)), 7);
}

TEST (FilmStripComponent, opacityAppliesToTheDrawnFrame)
{
    std::atomic<float> level { 0.0f };
    FilmStripComponent strip (level, 0.5f);
    strip.setFilmStrip (fixtureImage (4, 4, 64), 64);
    strip.setSize (4, 4);
    // An opacity of 0.5 halves the frame's alpha to about 128, within 2 for rounding.
    EXPECT_NEAR (render (strip).getPixelAt (2, 2).getAlpha(), 128, 2);
}

TEST (MeterComponent, placesTheRightBarNinePixelsBelowTheLeftOneAndOverIt)
{
    std::atomic<float> left { 0.0f }, right { 0.0f };
    MeterComponent meter (left, right);
    meter.setSize (270, 80);
    EXPECT_EQ (meter.getLeftStrip().getBounds(), juce::Rectangle<int> (0, 0, 90, 26));
    EXPECT_EQ (meter.getRightStrip().getBounds(), juce::Rectangle<int> (0, 9, 90, 26));
    // The right strip has child index 1, so it is drawn after the left one and lies over it where
    // the two overlap.
    EXPECT_EQ (meter.getIndexOfChildComponent (&meter.getLeftStrip()), 0);
    EXPECT_EQ (meter.getIndexOfChildComponent (&meter.getRightStrip()), 1);
    EXPECT_TRUE (meter.getLeftStrip().isTimerRunning());
    EXPECT_TRUE (meter.getRightStrip().isTimerRunning());

    meter.setSize (2, 2);
    // At 2×2 both strips get empty bounds rather than negative sizes.
    EXPECT_TRUE (meter.getLeftStrip().getBounds().isEmpty());
    EXPECT_TRUE (meter.getRightStrip().getBounds().isEmpty());
}

TEST (MeterComponent, barsLightWithTheirOwnLevelSlots)
{
    std::atomic<float> left { 0.0f }, right { 0.0f };
    MeterComponent meter (left, right);
    meter.setSize (270, 80);
    // Lit means opaque, bright and saturated, which leaves out dark frames and grey backgrounds.
    const auto lit = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.6f && c.getSaturation() > 0.4f; };

    const auto silent = render (meter);
    // Rows 0 to 34 cover both strips, because the right one ends at 9 + 26 = 35.
    EXPECT_EQ (countMatching (silent, { 0, 0, 90, 35 }, lit), 0);

    // Left at full scale lights the upper bar only; the right one, nine rows lower, stays dark.
    left = 1.0f;
    const auto leftOnly = render (meter);
    EXPECT_GT (countMatching (leftOnly, { 0, 0, 90, 9 }, lit), 0);
    // Rows 10 to 18 are inside both strips, but the right strip, drawn over the left, covers them,
    // so the left bar's light must not show there.
    EXPECT_EQ (countMatching (leftOnly, { 0, 10, 90, 9 }, lit), 0);

    left = 0.0f;
    right = 1.0f;
    const auto rightOnly = render (meter);
    EXPECT_EQ (countMatching (rightOnly, { 0, 0, 90, 9 }, lit), 0);
    EXPECT_GT (countMatching (rightOnly, { 0, 10, 90, 9 }, lit), 0);
}
