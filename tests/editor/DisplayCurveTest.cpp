// The gain-curve display: the columns it averages from a known history, the line it draws from
// them, and how it reads the history (only through the read interface, only after new pushes).
#include "PluginEditor.h"

#include "GainHistoryBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using Display = GuipluginAudioProcessorEditor::DynamicDisplay;
constexpr int ringSize = GainHistoryBuffer::historySize;

/** The display at the editor's layout, 187 x 89, its timer stopped so that the test ticks it. */
struct DisplayFixture : testing::Test
{
    GainHistoryBuffer history;
    Display display { &history };

    void SetUp() override
    {
        display.stopTimer();
        display.setSize (187, 89);
    }

    /** Pushes one value per ring position, in position order (the writer starts at position 0). */
    template <typename ValueAt>
    void fillRing (ValueAt valueAt)
    {
        for (int p = 0; p < ringSize; ++p)
            history.push (valueAt (p));
    }

    juce::Image draw()
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
        return image;
    }

    /** Middle row of the white line drawn in column x: the mean y of the pixels that are mostly white. */
    static float lineRowAt (const juce::Image& image, int x)
    {
        float sum = 0.0f, weight = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto alpha = image.getPixelAt (x, y).getFloatAlpha();
            if (alpha > 0.5f)
            {
                sum += (float) y * alpha;
                weight += alpha;
            }
        }
        return weight > 0.0f ? sum / weight : -1.0f;
    }
};

// 96000 values over 187 columns: 513 values each, divided by 96000/187 = 513.37.
constexpr float columnScale = 513.0f / (96000.0f / 187.0f);
} // namespace

TEST_F (DisplayFixture, StartsItsTimerAt24HzAndHasNoColumnsBeforeItIsSized)
{
    GainHistoryBuffer otherHistory;
    Display fresh (&otherHistory);
    EXPECT_TRUE (fresh.isTimerRunning());
    EXPECT_EQ (fresh.getTimerInterval(), 1000 / 24);
    EXPECT_TRUE (fresh.getColumnValues().isEmpty());

    // With no columns a tick reads nothing into them and the picture stays empty.
    fresh.timerCallback();
    juce::Image image (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    fresh.paint (g);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
}

struct FlatCase
{
    const char* what;
    float gain;
    float expectedRow; // (1 - column value) x 0.99 x 89
};

TEST_F (DisplayFixture, DrawsAFlatHistoryAsAStraightLineAtItsHeight)
{
    const FlatCase cases[] = {
        { "fresh history, full gain", 1.0f, (1.0f - columnScale) * 0.99f * 89.0f },
        { "half gain", 0.5f, (1.0f - 0.5f * columnScale) * 0.99f * 89.0f },
        { "a quarter", 0.25f, (1.0f - 0.25f * columnScale) * 0.99f * 89.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.gain != 1.0f)
            fillRing ([&c] (int) { return c.gain; });

        display.timerCallback();
        for (auto value : display.getColumnValues())
            ASSERT_NEAR (value, c.gain * columnScale, 1e-4f);

        const auto image = draw();
        for (int x : { 10, 93, 176 })
            EXPECT_NEAR (lineRowAt (image, x), c.expectedRow, 1.0f) << "column " << x;
    }

    // Half gain lands at y = 44.09 of 89.
    EXPECT_NEAR ((1.0f - 0.5f * columnScale) * 0.99f * 89.0f, 44.09f, 0.01f);
}

TEST_F (DisplayFixture, PutsTheNewestValuesOnTheRightAndTheOldestOnTheLeft)
{
    // The reader's window ends at position 0 and runs backwards: positions 95999 down to 48000 are
    // the newer half of the window, 47999 down to 1 the older one.
    fillRing ([] (int p) { return p >= ringSize / 2 ? 0.75f : 0.25f; });
    display.timerCallback();

    const auto& columns = display.getColumnValues();
    ASSERT_EQ (columns.size(), 187);
    for (int i = 1; i < 93; ++i)
        EXPECT_NEAR (columns[i], 0.75f * columnScale, 1e-4f) << i;
    for (int i = 95; i < 187; ++i)
        EXPECT_NEAR (columns[i], 0.25f * columnScale, 1e-4f) << i;

    const auto image = draw();
    const auto high = (1.0f - 0.75f * columnScale) * 0.99f * 89.0f;
    const auto low = (1.0f - 0.25f * columnScale) * 0.99f * 89.0f;
    EXPECT_NEAR (lineRowAt (image, 180), high, 1.0f); // newest, right
    EXPECT_NEAR (lineRowAt (image, 120), high, 1.0f);
    EXPECT_NEAR (lineRowAt (image, 60), low, 1.0f);
    EXPECT_NEAR (lineRowAt (image, 5), low, 1.0f);    // oldest, left
}

TEST_F (DisplayFixture, SkipsValuesThatAreNotFinite)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    fillRing ([&] (int p) { return p % 4 == 0 ? nan : p % 4 == 1 ? inf : p % 4 == 2 ? -inf : 1.0f; });
    display.timerCallback();

    // Only one value in four counts: each column lies at a quarter of full gain.
    for (auto value : display.getColumnValues())
    {
        ASSERT_TRUE (std::isfinite (value));
        EXPECT_NEAR (value, 0.25f * columnScale, 0.01f);
    }
    EXPECT_NEAR (lineRowAt (draw(), 93), (1.0f - 0.25f * columnScale) * 0.99f * 89.0f, 1.0f);
}

TEST_F (DisplayFixture, ReadsOnlyAfterNewValuesAndAdvancesTheReadPositionByOneStep)
{
    // The first tick reads; ticks without pushes in between leave columns and read position alone.
    display.timerCallback();
    EXPECT_EQ (history.getReadIndex(), 1000);

    fillRing ([] (int) { return 0.5f; });
    display.timerCallback();
    EXPECT_EQ (history.getReadIndex(), 2000);
    const auto columnsAfterRead = display.getColumnValues();

    display.timerCallback();
    display.timerCallback();
    EXPECT_EQ (history.getReadIndex(), 2000);
    EXPECT_EQ (display.getColumnValues(), columnsAfterRead);

    history.push (0.0f);
    display.timerCallback();
    EXPECT_EQ (history.getReadIndex(), 3000);
}

TEST_F (DisplayFixture, TicksWhileTheWriterPushesAndEndsWithTheLatestValues)
{
    // The display reads while a writer thread pushes half gain; the writer never waits for it, and
    // once the writer is done the ring holds only its values.
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        for (int i = 0; i < 20 * ringSize; ++i)
            history.push (0.5f);
        done = true;
    });

    int ticks = 0;
    while (! done)
    {
        display.timerCallback();
        ++ticks;
    }
    writer.join();
    EXPECT_GT (ticks, 0);

    history.push (0.5f);
    display.timerCallback();
    for (auto value : display.getColumnValues())
        ASSERT_NEAR (value, 0.5f * columnScale, 1e-4f);
}

TEST_F (DisplayFixture, ResizingSizesTheColumnsToOnePerPixelFromTheLatestRead)
{
    fillRing ([] (int) { return 0.5f; });
    display.timerCallback();
    display.setSize (100, 40);
    EXPECT_EQ (display.getColumnValues().size(), 100);

    // 100 divides 96000: 960 values per column, an exact mean.
    for (auto value : display.getColumnValues())
        EXPECT_FLOAT_EQ (value, 0.5f);

    fillRing ([] (int) { return 1.0f; });
    display.timerCallback();
    for (auto value : display.getColumnValues())
        EXPECT_FLOAT_EQ (value, 1.0f);
}

TEST_F (DisplayFixture, ANewDisplayShowsTheLatestCurveWhileNothingIsPushed)
{
    // The audio pumped and then stopped (power off, transport stopped, tempo 0): the display that
    // was open read the last values; one opened afterwards reads nothing new.
    fillRing ([] (int p) { return p < ringSize / 2 ? 0.25f : 0.75f; });
    display.timerCallback();
    display.timerCallback();
    const auto shown = display.getColumnValues();
    const auto readIndex = history.getReadIndex();

    Display reopened (&history);
    reopened.stopTimer();
    reopened.setSize (187, 89);
    EXPECT_EQ (reopened.getColumnValues(), shown);

    // Its ticks read nothing, so it keeps that picture, and nothing was taken from the next read.
    reopened.timerCallback();
    reopened.timerCallback();
    EXPECT_EQ (reopened.getColumnValues(), shown);
    EXPECT_EQ (history.getReadIndex(), readIndex);

    history.push (0.0f);
    reopened.timerCallback();
    EXPECT_EQ (history.getReadIndex(), readIndex + 1000);
}

TEST_F (DisplayFixture, ANewDisplayOnAFreshHistoryShowsFullGainAndStillReadsAtItsFirstTick)
{
    GainHistoryBuffer fresh;
    Display opened (&fresh);
    opened.stopTimer();
    opened.setSize (187, 89);
    for (auto value : opened.getColumnValues())
        ASSERT_NEAR (value, columnScale, 1e-5f);

    opened.timerCallback();
    EXPECT_EQ (fresh.getReadIndex(), 1000);
}
