#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the window's tooltips: a nearly opaque black box with a faint rounded outline, placed 50
    pixels left of and below the mouse, the text white on one line. */
class CustomLookAndFeelTT : public juce::LookAndFeel_V2
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};
