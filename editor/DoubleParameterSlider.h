#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A horizontal two-value slider whose min and max values are bound to two float parameters of the
    tree. Every change made on the slider reaches the host as one complete gesture for each of the two
    parameters whose value changed, min first; a change from a parameter moves its thumb and sends
    nothing back, so a host may leave the min parameter above the max one. */
class DoubleParameterSlider : public juce::Slider
{
public:
    /** Draws the track (bias_slider_bar_png) between the thumbs and each thumb (slider_tab_png). */
    class DoubleParameterLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        DoubleParameterLookAndFeel();
        ~DoubleParameterLookAndFeel() override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                               juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                    juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        /** Where the track is drawn for slider bounds of height h and the two thumb positions. */
        static juce::Rectangle<float> barBounds (int h, float minSliderPos, float maxSliderPos) noexcept;
        static juce::Rectangle<float> minThumbBounds (int y, int h, float minSliderPos) noexcept;
        static juce::Rectangle<float> maxThumbBounds (int y, int h, float maxSliderPos) noexcept;

    private:
        juce::Image barImage, thumbImage;
    };

    DoubleParameterSlider (juce::AudioProcessorValueTreeState& state, juce::Range<double> range);
    ~DoubleParameterSlider() override;

    /** Binds the min value to minParameterID and the max value to maxParameterID and puts the
        parameters' current values on the thumbs, max first. If either ID names no parameter of the
        tree, nothing changes. */
    void setParams (const juce::String& minParameterID, const juce::String& maxParameterID);

private:
    void sendValuesToParameters();

    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<juce::ParameterAttachment> minAttachment;
    std::unique_ptr<juce::ParameterAttachment> maxAttachment;
    DoubleParameterLookAndFeel sliderLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleParameterSlider)
};

/** The vertical two-value slider of the two crossover frequencies; as DoubleParameterSlider but
    upright, the higher value above. */
class DoubleParameterSliderv : public juce::Slider
{
public:
    /** Draws the track (band_slider_bar_png) between the thumbs and each thumb (slider_tab_png). */
    class DoubleParameterLookAndFeelv : public juce::LookAndFeel_V4
    {
    public:
        DoubleParameterLookAndFeelv();
        ~DoubleParameterLookAndFeelv() override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                               juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                    juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        static juce::Rectangle<float> barBounds (int x, int width, int height, float minSliderPos, float maxSliderPos) noexcept;

    private:
        juce::Image barImage, thumbImage;
    };

    DoubleParameterSliderv (juce::AudioProcessorValueTreeState& state, juce::Range<double> range);
    ~DoubleParameterSliderv() override;

    /** As DoubleParameterSlider::setParams. */
    void setParams (const juce::String& minParameterID, const juce::String& maxParameterID);

private:
    void sendValuesToParameters();

    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<juce::ParameterAttachment> minAttachment;
    std::unique_ptr<juce::ParameterAttachment> maxAttachment;
    DoubleParameterLookAndFeelv sliderLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleParameterSliderv)
};
