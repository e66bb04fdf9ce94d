/*
 * Sizes and paints tooltips: getTooltipBounds measures the tip at 16 points and picks either a
 * one-line box just wide enough for the text or a fixed 255-pixel word-wrapped one. drawTooltip
 * then fills that box black, adds a faint rounded outline and draws the text white at 18 points on
 * one line.
 */
#include "CustomLookAndFeelTT.h"

namespace
{
constexpr int maxSingleLineWidth = 255;
constexpr int wrapWidth = 255;
constexpr int maxWrappedTextHeight = 180;
constexpr int padding = 20;
constexpr int offsetFromMouse = 50;

const juce::Colour background { 0xe6000000 };
const juce::Colour outline { 0x4cffffff };
const juce::Colour text { 0xffffffff };
} // namespace

juce::Rectangle<int> CustomLookAndFeelTT::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int>)
{
    const juce::Font measuringFont (16.0f);
    const auto textWidth = measuringFont.getStringWidth (tipText);

    int width, height;
    // A tip measuring 100 pixels gets a box 120 wide and the font's height plus 20 tall; from 255
    // pixels on, the width is fixed and the text is laid out wrapped.
    if (textWidth < maxSingleLineWidth)
    {
        width = textWidth + padding;
        height = (int) (measuringFont.getHeight() + (float) padding);
    }
    else
    {
        juce::AttributedString wrapped;
        wrapped.setJustification (juce::Justification::centredLeft);
        wrapped.setWordWrap (juce::AttributedString::byWord);
        wrapped.append (tipText, measuringFont, juce::Colours::white);

        juce::TextLayout layout;
        layout.createLayout (wrapped, (float) wrapWidth);
        // The wrapped height is capped at 180 before padding, so this box is at most 200 pixels
        // tall.
        height = juce::jmin (maxWrappedTextHeight, (int) layout.getHeight()) + padding;
        width = wrapWidth + padding;
    }

    // Only the mouse position places the box: its top-left lies 50 pixels left of and 50 below the
    // pointer.
    return { screenPos.x - offsetFromMouse, screenPos.y + offsetFromMouse, width, height };
}

void CustomLookAndFeelTT::drawTooltip (juce::Graphics& g, const juce::String& tipText, int width, int height)
{
    const juce::Font drawingFont (18.0f);

    g.fillAll (background);
    g.setColour (outline);
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), 5.0f, 1.0f);

    g.setColour (text);
    g.setFont (drawingFont);
    g.drawFittedText (tipText, 5, 2, width - 10, height - 4, juce::Justification::centredLeft, 1);
}
