// The editor's gain-curve display.
#include "PluginEditor.h"

#include "GainHistoryBuffer.h"

#include <cmath>

GuipluginAudioProcessorEditor::DynamicDisplay::DynamicDisplay (GainHistoryBuffer* history)
    : gainHistory (history)
{
    startTimerHz (24);
}

GuipluginAudioProcessorEditor::DynamicDisplay::~DynamicDisplay()
{
    stopTimer();
}

void GuipluginAudioProcessorEditor::DynamicDisplay::resized()
{
    const auto newWidth = getWidth();
    displayHeight = getHeight();

    if (newWidth == displayWidth && columnValues.size() == newWidth)
        return;

    displayWidth = newWidth;
    columnValues.clearQuick();
    columnValues.insertMultiple (0, 1.0f, displayWidth);
    curvePath.preallocateSpace (displayWidth);

    // A display opened while nothing new is pushed (power off, the transport stopped) reads nothing
    // until the audio runs again: it starts from the window of the latest read, the picture the
    // previous display showed. Should the writer hold the history just now, it starts at full
    // gain, and the writer's push makes the next tick read.
    if (gainHistory != nullptr && displayWidth > 0 && gainHistory->tryBeginPeek())
    {
        auto latest = gainHistory->getReadIndex() - gainHistory->getReadStep();

        if (latest < 0)
            latest += GainHistoryBuffer::historySize;

        averageIntoColumns (gainHistory->getHistory(), latest);
        gainHistory->endPeek();
    }
}

void GuipluginAudioProcessorEditor::DynamicDisplay::averageIntoColumns (const float* ring, int newest) noexcept
{
    constexpr int ringSize = GainHistoryBuffer::historySize;
    const auto columns = columnValues.size();

    if (columns <= 0)
        return;

    const float valuesPerColumn = (float) ringSize / (float) columns;
    const auto count = (int) valuesPerColumn;
    auto* column = columnValues.getRawDataPointer();

    for (int i = 0; i < columns; ++i)
    {
        float sum = 0.0f;
        auto position = newest - i * count;

        if (position < 0)
            position += ringSize;

        for (int k = 0; k < count; ++k)
        {
            const auto value = ring[position];

            if (std::isfinite (value))
                sum += value;

            if (--position < 0)
                position += ringSize;
        }

        column[i] = sum / valuesPerColumn;
    }
}

void GuipluginAudioProcessorEditor::DynamicDisplay::timerCallback()
{
    // The audio thread never waits for this: when the history is busy, or nothing new has been
    // pushed, the columns stay as they were and only the picture is drawn again.
    if (gainHistory != nullptr && gainHistory->tryBeginRead())
    {
        averageIntoColumns (gainHistory->getHistory(), gainHistory->getReadIndex());
        gainHistory->endRead();
    }

    repaint();
}

void GuipluginAudioProcessorEditor::DynamicDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, (float) (displayWidth / 2), (float) displayHeight,
                                             juce::Colours::white, (float) (displayWidth / 2), 0.0f, false));

    curvePath.clear();
    const auto scaleY = (float) displayHeight * 0.99f;

    for (int x = 0; x < displayWidth; ++x)
    {
        const juce::Point<float> point ((float) x, (1.0f - columnValues.getUnchecked (displayWidth - 1 - x)) * scaleY);

        if (x == 0)
            curvePath.startNewSubPath (point);
        else
            curvePath.lineTo (point);
    }

    g.strokePath (curvePath, juce::PathStrokeType (4.0f));
}
