/*
 * Keeps a label in step with a slider. Every change to the slider rewrites the label in the
 * slider's own text format, and text typed into the label after a double click goes back through
 * the slider. The component paints nothing itself; the label fills it.
 */
#include "SliderAttachedLabel.h"

SliderAttachedLabel::SliderAttachedLabel (juce::Slider& slider)
    : attachedSlider (slider)
{
    valueLabel.setFont (juce::Font (embeddedTypeface->typeface).withPointHeight (14.0f));
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffaebd7));
    // The label can be edited only by double click, and leaving the field commits the typed text
    // instead of discarding it.
    valueLabel.setEditable (false, true, false);
    valueLabel.onTextChange = [this] { takeTypedValue(); };

    attachedSlider.addListener (this);
    addAndMakeVisible (valueLabel);
}

SliderAttachedLabel::~SliderAttachedLabel()
{
    attachedSlider.removeListener (this);
}

void SliderAttachedLabel::paint (juce::Graphics&)
{
}

void SliderAttachedLabel::resized()
{
    valueLabel.setBounds (getLocalBounds());
}

void SliderAttachedLabel::sliderValueChanged (juce::Slider*)
{
    showSliderValue();
}

void SliderAttachedLabel::showSliderValue()
{
    valueLabel.setText (attachedSlider.getTextFromValue (attachedSlider.getValue()), juce::dontSendNotification);
}

void SliderAttachedLabel::takeTypedValue()
{
    const auto typed = attachedSlider.getValueFromText (valueLabel.getText (true));
    attachedSlider.setValue (typed, juce::sendNotificationSync);
    // The label is rewritten here as well, because the slider reports no change when the typed
    // value equals its current one, and the raw typed text would stay on show.
    showSliderValue();
}
