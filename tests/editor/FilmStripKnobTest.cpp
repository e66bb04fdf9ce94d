// Film-strip knobs: which frame a slider's value shows, proved on a colour-coded fixture strip, and
// the three real looks drawing the right rows of their strips.
#include "FilmStripLookAndFeel.h"
#include "RenderHelpers.h"

#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorn2::test;

namespace
{
// A film-strip look over a 64-frame fixture of 8 x 8 frames.
struct FixtureKnobLook : FilmStripKnobLookAndFeel
{
    // The strip's bytes and byte count both come from fixtureStrip (8, 8, 64), and the 8, 8
    // arguments give the frame width and height.
    FixtureKnobLook()
        : FilmStripKnobLookAndFeel (static_cast<const char*> (fixtureStrip (8, 8, 64).getData()),
                                    (int) fixtureStrip (8, 8, 64).getSize(), 8, 8)
    {
    }
};

// Wraps a rotary slider drawn by the fixture look, so each test can read back the one frame it
// shows. The look is declared before the slider, so it is destroyed after it.
struct KnobFixture
{
    FixtureKnobLook look;
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };

    KnobFixture (double minimum, double maximum, double interval = 0.0)
    {
        slider.setRange (minimum, maximum, interval);
        slider.setLookAndFeel (&look);
        // The slider is exactly one 8 x 8 frame, so pixel (4, 4) falls inside the single frame
        // drawn, with no scaling.
        slider.setSize (8, 8);
    }
    // Detaches the look in the destructor body, which runs before either member is destroyed, so
    // the slider never keeps a pointer to it.
    ~KnobFixture() { slider.setLookAndFeel (nullptr); }

    // Sets the value without notifying listeners, renders, and turns the colour of the centre
    // pixel back into a frame index.
    int shownFrame (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        return fixtureFrame (render (slider).getPixelAt (4, 4));
    }
};

struct FrameCase
{
    const char* what;
    double minimum, maximum, interval, value;
    int frame;
};
} // namespace

TEST (FilmStripKnob, showsTheFrameOfTheValuesPlaceInTheRangeRoundedUp)
{
    // The frame is the value's fraction of the range times 63, rounded up. For example, threshold
    // 0 in -5..48 gives 5 / 53 * 63 = 5.94, which is frame 6. Gain 0 dB gives 12 / 24 * 63 = 31.5,
    // which is frame 32.
    const FrameCase cases[] = {
        { "minimum", 0.0, 1.0, 0.01, 0.0, 0 },
        { "maximum", 0.0, 1.0, 0.01, 1.0, 63 },
        { "one step above the minimum", 0.0, 1.0, 0.01, 0.01, 1 },
        { "one step below the maximum", 0.0, 1.0, 0.01, 0.99, 63 },
        { "depth in the middle", 0.0, 1.0, 0.01, 0.5, 32 },
        { "gain at 0 dB", -12.0, 12.0, 0.1, 0.0, 32 },
        { "rate default", 0.01, 20.0, 0.01, 5.0, 16 },
        { "attack bias default", 0.0, 2.0, 0.01, 0.5, 16 },
        { "threshold default", -5.0, 48.0, 0.1, 0.0, 6 },
        { "just above the minimum", 0.0, 1.0, 0.0, 1.0e-9, 1 },
        { "just above 62/63", 0.0, 63.0, 0.0, 62.001, 63 },
    };
    for (const auto& c : cases)
    {
        // Each case builds a fresh knob, so one case's range and interval cannot carry over into
        // the next.
        KnobFixture knob (c.minimum, c.maximum, c.interval);
        EXPECT_EQ (knob.shownFrame (c.value), c.frame) << c.what;
    }
}

TEST (FilmStripKnob, syncDivisionsShowEveryEighthFrame)
{
    // Division i shows frame ceil(i / 8 * 63). Division 3 gives 23.625, which is frame 24. Only
    // division 8 lands exactly on 63.
    KnobFixture knob (0.0, 8.0, 1.0);
    const int expected[] = { 0, 8, 16, 24, 32, 40, 48, 56, 63 };
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ (knob.shownFrame (i), expected[i]) << "division " << i;
}

TEST (FilmStripKnob, skewDoesNotMoveTheFrame)
{
    // The frame follows the value linearly, whatever the skew the slider drags with.
    KnobFixture knob (20.0, 20000.0);
    // A skew of 0.3 changes how a drag maps to the value. The linear midpoint 10010 still gives
    // 9990 / 19980 * 63 = 31.5, which is frame 32.
    knob.slider.setSkewFactor (0.3);
    EXPECT_EQ (knob.shownFrame (10010.0), 32);
    EXPECT_EQ (knob.shownFrame (20.0), 0);
    EXPECT_EQ (knob.shownFrame (20000.0), 63);
    EXPECT_EQ (knob.shownFrame (1000.0), 4); // 980 / 19980 * 63 = 3.09
}

TEST (FilmStripKnob, drawingAreaOnlyScalesTheSameFrame)
{
    KnobFixture knob (0.0, 1.0, 0.01);
    // 100 x 37 is not a multiple of the 8 x 8 frame. Probes near both corners and at the centre
    // all read frame 32, so the single frame is stretched over the whole bounds.
    knob.slider.setSize (100, 37);
    knob.slider.setValue (0.5, juce::dontSendNotification);
    const auto image = render (knob.slider);
    EXPECT_EQ (fixtureFrame (image.getPixelAt (1, 1)), 32);
    EXPECT_EQ (fixtureFrame (image.getPixelAt (50, 18)), 32);
    EXPECT_EQ (fixtureFrame (image.getPixelAt (98, 35)), 32);
}

TEST (FilmStripKnob, frameRuleKeepsToTheStripForAnyRange)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // The arguments are value, minimum, maximum. An empty or inverted range, NaN or an infinite
    // bound all yield frame 0. A value outside the range clamps to 0 or 63.
    EXPECT_EQ (FilmStripKnobLookAndFeel::frameIndexFor (5.0, 5.0, 5.0), 0);   // empty range
    EXPECT_EQ (FilmStripKnobLookAndFeel::frameIndexFor (5.0, 6.0, 5.0), 0);   // inverted range
    EXPECT_EQ (FilmStripKnobLookAndFeel::frameIndexFor (nan, 0.0, 1.0), 0);
    EXPECT_EQ (FilmStripKnobLookAndFeel::frameIndexFor (0.5, nan, 1.0), 0);
    EXPECT_EQ (FilmStripKnobLookAndFeel::frameIndexFor (0.5, 0.0, inf), 0);
    EXPECT_EQ (FilmStripKnobLookAndFeel::frameIndexFor (2.0, 0.0, 1.0), 63);
    EXPECT_EQ (FilmStripKnobLookAndFeel::frameIndexFor (-1.0, 0.0, 1.0), 0);
}

namespace
{
juce::Image decodedStrip (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Checks a real look's frame size, then renders the slider at exactly one frame's size. Each
// render is compared against the matching 64th slice of the decoded strip.
template <typename Look>
void expectDrawsRowsOfItsStrip (const char* data, int size, int frameWidth, int frameHeight)
{
    Look look;
    EXPECT_EQ (look.getFrameWidth(), frameWidth);
    EXPECT_EQ (look.getFrameHeight(), frameHeight);
    const auto strip = decodedStrip (data, size);
    // Stops this helper early unless the strip is 64 frames stacked vertically, since otherwise
    // the clipped source rows below would not be one frame.
    ASSERT_EQ (strip.getHeight(), 64 * frameHeight);

    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setLookAndFeel (&look);
    slider.setSize (frameWidth, frameHeight);

    // Values 0, 1 and 0.5 map to frames 0, 63 and 32, the last because 0.5 * 63 = 31.5 rounds up.
    for (const auto& [value, frame] : { std::pair { 0.0, 0 }, std::pair { 1.0, 63 }, std::pair { 0.5, 32 } })
    {
        slider.setValue (value, juce::dontSendNotification);
        const auto shown = render (slider);
        // Frame k begins at row k times the frame height. For the mix knob, frame 32 starts at row
        // 32 * 330 = 10560.
        const auto expected = strip.getClippedImage ({ 0, frame * frameHeight, frameWidth, frameHeight });
        int differing = 0;
        // Every third pixel in each direction must match exactly. No scaling is expected because
        // the slider matches the frame size.
        for (int y = 0; y < frameHeight; y += 3)
            for (int x = 0; x < frameWidth; x += 3)
                differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "value " << value << " should show source rows from " << frame * frameHeight;
    }
    slider.setLookAndFeel (nullptr);
}
} // namespace

TEST (FilmStripKnob, realLooksDrawTheirOwnStripAtItsFrameSize)
{
    // Each look is paired with its own embedded strip and that strip's frame width and height.
    expectDrawsRowsOfItsStrip<CustomLookAndFeelA> (EmbeddedResources::vrn2_mixknob_png, EmbeddedResources::vrn2_mixknob_pngSize, 357, 330);
    expectDrawsRowsOfItsStrip<CustomLookAndFeelC> (EmbeddedResources::vrn2_release_png, EmbeddedResources::vrn2_release_pngSize, 330, 276);
    expectDrawsRowsOfItsStrip<CustomLookAndFeelD> (EmbeddedResources::vrn2_fader_png, EmbeddedResources::vrn2_fader_pngSize, 561, 186);
}

TEST (FilmStripKnob, aStripThatDoesNotDecodeDrawsNothing)
{
    // These bytes are not an image. The size passed in includes the terminating null.
    static const char notAnImage[] = "not a png at all";
    struct BrokenLook : FilmStripKnobLookAndFeel
    {
        BrokenLook() : FilmStripKnobLookAndFeel (notAnImage, (int) sizeof (notAnImage), 8, 8) {}
    } look;

    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setLookAndFeel (&look);
    slider.setSize (8, 8);
    slider.setValue (0.5);
    // With nothing decoded, rendering at value 0.5 leaves the slider fully blank.
    EXPECT_TRUE (isBlank (render (slider)));
    slider.setLookAndFeel (nullptr);
}
