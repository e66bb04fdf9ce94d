#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A momentary button drawn from a two-frame strip: the top frame while released, the bottom frame
    while held, each drawn into the button's top half. The owner assigns buttonImage. */
class RetroCircuitSimpleButton : public juce::Button
{
public:
    explicit RetroCircuitSimpleButton (const juce::String& buttonName);

    /** Two frames stacked vertically, each half the image's height; null until the owner sets it. */
    juce::Image buttonImage;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetroCircuitSimpleButton)
};

/** A toggle drawn from a two-frame strip: the top frame when off, the bottom frame when on, each
    filling the whole button. The owner assigns buttonImage. */
class Retrotogglebutton : public juce::ToggleButton
{
public:
    explicit Retrotogglebutton (const juce::String& buttonName);

    /** Two frames stacked vertically, each half the image's height; null until the owner sets it. */
    juce::Image buttonImage;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Retrotogglebutton)
};
