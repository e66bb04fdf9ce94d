#include "DoubleParameterSlider.h"

#include "EmbeddedResources.h"

namespace
{
juce::Image embeddedImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
{
    g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
}

// Shared by both slider classes: binding and the send path.
void bindParameters (juce::Slider& slider, juce::AudioProcessorValueTreeState& state,
                     const juce::String& minID, const juce::String& maxID,
                     std::unique_ptr<juce::ParameterAttachment>& minAttachment,
                     std::unique_ptr<juce::ParameterAttachment>& maxAttachment)
{
    auto* minParameter = state.getParameter (minID);
    auto* maxParameter = state.getParameter (maxID);
    if (minParameter == nullptr || maxParameter == nullptr)
        return;

    // The max value first: with inverted stored values this order decides where the thumbs end up.
    auto newMax = std::make_unique<juce::ParameterAttachment> (
        *maxParameter, [&slider] (float v) { slider.setMaxValue (v, juce::dontSendNotification, true); }, nullptr);
    maxAttachment = std::move (newMax);
    maxAttachment->sendInitialUpdate();

    auto newMin = std::make_unique<juce::ParameterAttachment> (
        *minParameter, [&slider] (float v) { slider.setMinValue (v, juce::dontSendNotification, true); }, nullptr);
    minAttachment = std::move (newMin);
    minAttachment->sendInitialUpdate();
}

void sendValues (const juce::Slider& slider,
                 const std::unique_ptr<juce::ParameterAttachment>& minAttachment,
                 const std::unique_ptr<juce::ParameterAttachment>& maxAttachment)
{
    // Nothing to send to before the slider is bound.
    if (minAttachment == nullptr || maxAttachment == nullptr)
        return;

    const auto minValue = slider.getMinValue();
    const auto maxValue = slider.getMaxValue();
    minAttachment->setValueAsCompleteGesture ((float) minValue);
    maxAttachment->setValueAsCompleteGesture ((float) maxValue);
}

void setUpSlider (juce::Slider& slider, juce::Slider::SliderStyle style, juce::Range<double> range,
                  juce::LookAndFeel& look, std::function<void()> onChange)
{
    slider.setSliderStyle (style);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 10, 10);
    slider.setRange (range, 0.0);
    slider.setLookAndFeel (&look);
    slider.onValueChange = std::move (onChange);
}
} // namespace

//==============================================================================
DoubleParameterSlider::DoubleParameterLookAndFeel::DoubleParameterLookAndFeel()
{
    thumbImage = embeddedImage (EmbeddedResources::slider_tab_png, EmbeddedResources::slider_tab_pngSize);
    barImage = embeddedImage (EmbeddedResources::bias_slider_bar_png, EmbeddedResources::bias_slider_bar_pngSize);
}

DoubleParameterSlider::DoubleParameterLookAndFeel::~DoubleParameterLookAndFeel() = default;

juce::Rectangle<float> DoubleParameterSlider::DoubleParameterLookAndFeel::barBounds (int h, float minPos, float maxPos) noexcept
{
    const auto height = (double) h;
    return { (float) ((double) minPos - 0.36 * height),
             (float) ((-7 - h) / 5),
             (float) ((double) maxPos - (double) minPos + 0.72 * height),
             (float) height };
}

juce::Rectangle<float> DoubleParameterSlider::DoubleParameterLookAndFeel::minThumbBounds (int y, int h, float minPos) noexcept
{
    return { minPos - 0.5f * (float) h, (float) (y + 1), (float) h, (float) h };
}

juce::Rectangle<float> DoubleParameterSlider::DoubleParameterLookAndFeel::maxThumbBounds (int y, int h, float maxPos) noexcept
{
    return { maxPos - 0.4f * (float) h, (float) (y + 1), (float) h, (float) h };
}

void DoubleParameterSlider::DoubleParameterLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                                                          const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    drawStretched (g, barImage, barBounds (height, minSliderPos, maxSliderPos));
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void DoubleParameterSlider::DoubleParameterLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int y, int, int height,
                                                                               float, float minSliderPos, float maxSliderPos,
                                                                               const juce::Slider::SliderStyle, juce::Slider&)
{
    drawStretched (g, thumbImage, minThumbBounds (y, height, minSliderPos));
    drawStretched (g, thumbImage, maxThumbBounds (y, height, maxSliderPos));
}

juce::Slider::SliderLayout DoubleParameterSlider::DoubleParameterLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto w = slider.getWidth(), h = slider.getHeight();
    const auto right = juce::jmax (0, w - (int) (0.6 * h));
    const auto inset = juce::jmin ((int) (0.5 * h), right);
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { inset, 0, right - inset, h };
    return layout;
}

//==============================================================================
DoubleParameterSlider::DoubleParameterSlider (juce::AudioProcessorValueTreeState& state, juce::Range<double> range)
    : valueTreeState (state)
{
    setUpSlider (*this, juce::Slider::TwoValueHorizontal, range, sliderLookAndFeel, [this] { sendValuesToParameters(); });
}

DoubleParameterSlider::~DoubleParameterSlider()
{
    setLookAndFeel (nullptr);
}

void DoubleParameterSlider::setParams (const juce::String& minParameterID, const juce::String& maxParameterID)
{
    bindParameters (*this, valueTreeState, minParameterID, maxParameterID, minAttachment, maxAttachment);
}

void DoubleParameterSlider::sendValuesToParameters()
{
    sendValues (*this, minAttachment, maxAttachment);
}

//==============================================================================
DoubleParameterSliderv::DoubleParameterLookAndFeelv::DoubleParameterLookAndFeelv()
{
    thumbImage = embeddedImage (EmbeddedResources::slider_tab_png, EmbeddedResources::slider_tab_pngSize);
    barImage = embeddedImage (EmbeddedResources::band_slider_bar_png, EmbeddedResources::band_slider_bar_pngSize);
}

DoubleParameterSliderv::DoubleParameterLookAndFeelv::~DoubleParameterLookAndFeelv() = default;

juce::Rectangle<float> DoubleParameterSliderv::DoubleParameterLookAndFeelv::barBounds (int x, int w, int h, float minPos, float maxPos) noexcept
{
    return { (float) ((double) x + (double) h / 6.7),
             maxPos + (float) (h / 7),
             (float) (w / 8),
             minPos - maxPos };
}

void DoubleParameterSliderv::DoubleParameterLookAndFeelv::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                                                            const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    drawStretched (g, barImage, barBounds (x, width, height, minSliderPos, maxSliderPos));
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void DoubleParameterSliderv::DoubleParameterLookAndFeelv::drawLinearSliderThumb (juce::Graphics& g, int x, int, int width, int,
                                                                                 float, float minSliderPos, float maxSliderPos,
                                                                                 const juce::Slider::SliderStyle, juce::Slider&)
{
    const auto w = (float) width;
    drawStretched (g, thumbImage, { (float) x, minSliderPos, w, w });
    drawStretched (g, thumbImage, { (float) x, maxSliderPos, w, w });
}

juce::Slider::SliderLayout DoubleParameterSliderv::DoubleParameterLookAndFeelv::getSliderLayout (juce::Slider& slider)
{
    const auto w = slider.getWidth(), h = slider.getHeight();
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, juce::jmax (0, h - w) };
    return layout;
}

//==============================================================================
DoubleParameterSliderv::DoubleParameterSliderv (juce::AudioProcessorValueTreeState& state, juce::Range<double> range)
    : valueTreeState (state)
{
    setUpSlider (*this, juce::Slider::TwoValueVertical, range, sliderLookAndFeel, [this] { sendValuesToParameters(); });
}

DoubleParameterSliderv::~DoubleParameterSliderv()
{
    setLookAndFeel (nullptr);
}

void DoubleParameterSliderv::setParams (const juce::String& minParameterID, const juce::String& maxParameterID)
{
    bindParameters (*this, valueTreeState, minParameterID, maxParameterID, minAttachment, maxAttachment);
}

void DoubleParameterSliderv::sendValuesToParameters()
{
    sendValues (*this, minAttachment, maxAttachment);
}
