/*
 * Paints two image-strip buttons by copying either the top or the bottom half of their
 * buttonImage. The momentary button picks by press state and the toggle by toggle state.
 */
#include "ImageButtons.h"

RetroCircuitSimpleButton::RetroCircuitSimpleButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
}

void RetroCircuitSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // Integer halving means an image with an odd height leaves its last row unused.
    const auto frameHeight = buttonImage.getHeight() / 2;
    const auto sourceY = shouldDrawButtonAsDown ? frameHeight : 0;
    g.drawImage (buttonImage, 0, 0, getWidth(), getHeight() / 2,
                 0, sourceY, buttonImage.getWidth(), frameHeight, false);
}

Retrotogglebutton::Retrotogglebutton (const juce::String& buttonName)
    : juce::ToggleButton (buttonName)
{
}

void Retrotogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto frameHeight = buttonImage.getHeight() / 2;
    // Reads the toggle state and ignores the down flag. The picture therefore follows the toggle,
    // including changes made by an attached parameter, rather than the mouse.
    const auto sourceY = getToggleState() ? frameHeight : 0;
    g.drawImage (buttonImage, 0, 0, getWidth(), getHeight(),
                 0, sourceY, buttonImage.getWidth(), frameHeight, false);
}
