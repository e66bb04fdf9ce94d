#pragma once

#include "EmbeddedTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows a slider's value as text in the slider's own format and lets the user type a new value after
    a double click. The slider belongs to the owner and must outlive the label. */
class SliderAttachedLabel : public juce::Component,
                            private juce::Slider::Listener
{
public:
    explicit SliderAttachedLabel (juce::Slider& slider);
    ~SliderAttachedLabel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label& getLabel() noexcept { return valueLabel; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void showSliderValue();
    void takeTypedValue();

    juce::Slider& attachedSlider;
    juce::SharedResourcePointer<EmbeddedTypeface> embeddedTypeface;
    juce::Label valueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachedLabel)
};
