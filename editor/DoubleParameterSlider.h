#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** How a press took hold of a thumb of a two-value slider: which thumb (1 min, 2 max, 0 none: the
    press was on the track), the thumb's value at the press, and how far along the slider the thumb's
    value position lay from the pointer, so that a drag moves the thumb by the pointer's movement. */
struct TwoValueThumbHold
{
    int thumb = 0;
    double valueAtPress = 0.0;
    float offset = 0.0f;
    bool pressing = false;
};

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

    /** A press on a thumb takes hold of it where the pointer is, without moving it; a drag then
        moves it by the pointer's movement. A press on the track away from the thumbs moves the
        nearer thumb there, as the framework does. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode) override;

private:
    void sendValuesToParameters();

    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<juce::ParameterAttachment> minAttachment;
    std::unique_ptr<juce::ParameterAttachment> maxAttachment;
    DoubleParameterLookAndFeel sliderLookAndFeel;
    TwoValueThumbHold hold;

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
        /** Either thumb: a square of the slider bounds' width whose top edge lies at the value's position. */
        static juce::Rectangle<float> thumbBounds (int x, int width, float sliderPos) noexcept;

    private:
        juce::Image barImage, thumbImage;
    };

    DoubleParameterSliderv (juce::AudioProcessorValueTreeState& state, juce::Range<double> range);
    ~DoubleParameterSliderv() override;

    /** As DoubleParameterSlider::setParams. */
    void setParams (const juce::String& minParameterID, const juce::String& maxParameterID);

    /** As DoubleParameterSlider's. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode) override;

private:
    void sendValuesToParameters();

    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<juce::ParameterAttachment> minAttachment;
    std::unique_ptr<juce::ParameterAttachment> maxAttachment;
    DoubleParameterLookAndFeelv sliderLookAndFeel;
    TwoValueThumbHold hold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleParameterSliderv)
};
