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
    displayHeight = getHeight();
    displayWidth = getWidth();
    columnValues.clearQuick();
    columnValues.insertMultiple (0, 0.0f, displayWidth);
    curvePath.preallocateSpace (displayWidth);
}

void GuipluginAudioProcessorEditor::DynamicDisplay::timerCallback()
{
    // The audio thread never waits for this: when the history is busy, or nothing new has been
    // pushed, the columns stay as they were and only the picture is drawn again.
    if (gainHistory != nullptr && gainHistory->tryBeginRead())
    {
        const auto columns = columnValues.size();

        if (columns > 0)
        {
            constexpr int ringSize = GainHistoryBuffer::historySize;
            const auto* ring = gainHistory->getHistory();
            const auto newest = gainHistory->getReadIndex();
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
