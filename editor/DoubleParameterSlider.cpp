/*
 * Implements a horizontal and a vertical two-value slider, each bound to a pair of tree parameters
 * and drawn from embedded bar and thumb images. Both classes route their work through shared free
 * functions. bindParameters connects the attachments, onValueChange sends both values through
 * sendValues, and pressThumb, dragThumb and snapWhileHolding work together through a
 * TwoValueThumbHold so that grabbing a thumb does not make it jump. The look-and-feel thumb bounds
 * are used both for drawing and for hit-testing in mouseDown. Each press fills the hold and each
 * release clears it.
 */
#include "DoubleParameterSlider.h"

#include "EmbeddedResources.h"

namespace
{
// ImageCache keeps decoded images, so both look-and-feel classes that load slider_tab_png share
// one decode.
juce::Image embeddedImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
{
    // stretchToFit ignores the image's aspect ratio, so the bar image stretches to whatever
    // distance lies between the thumbs.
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
    // Both IDs must resolve before either attachment is touched, so a bad pair leaves any earlier
    // binding in place.
    if (minParameter == nullptr || maxParameter == nullptr)
        return;

    // The max value first: with inverted stored values this order decides where the thumbs end up.
    auto newMax = std::make_unique<juce::ParameterAttachment> (
        *maxParameter, [&slider] (float v) { slider.setMaxValue (v, juce::dontSendNotification, true); }, nullptr);
    // Assigning replaces any earlier attachment, so a second setParams rebinds the slider. The
    // callback uses dontSendNotification so that a parameter change does not fire onValueChange
    // and echo back to the host. Its true argument lets the other thumb be nudged when the new
    // value passes it.
    maxAttachment = std::move (newMax);
    // Puts the parameter's current value on the thumb at once instead of waiting for its next
    // change.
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
    // Min is sent before max, each as its own begin, set and end gesture.
    minAttachment->setValueAsCompleteGesture ((float) minValue);
    maxAttachment->setValueAsCompleteGesture ((float) maxValue);
}

void setUpSlider (juce::Slider& slider, juce::Slider::SliderStyle style, juce::Range<double> range,
                  juce::LookAndFeel& look, std::function<void()> onChange)
{
    slider.setSliderStyle (style);
    // Without a text box, the whole slider area is track.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 10, 10);
    // An interval of 0 leaves the values continuous.
    slider.setRange (range, 0.0);
    slider.setLookAndFeel (&look);
    // Every notifying value change, whether from the mouse or from code, sends both values to the
    // parameters.
    slider.onValueChange = std::move (onChange);
}

// A press on a thumb: the framework moves the nearest thumb to the pointer's position at once, which
// for a thumb that is not centred on its value (the vertical thumbs hang below it, the horizontal
// max thumb reaches further right) is a jump. The press is therefore handed on at the held thumb's
// own value position, and every drag after it shifted by the same distance.
void pressThumb (juce::Slider& slider, TwoValueThumbHold& hold, const juce::MouseEvent& e,
                 juce::Rectangle<float> minThumb, juce::Rectangle<float> maxThumb, bool vertical)
{
    // Clears the previous press's hold so that a stale thumb or offset cannot carry into this one.
    hold = {};

    // The max thumb is drawn over the min thumb.
    hold.thumb = maxThumb.contains (e.position) ? 2 : (minThumb.contains (e.position) ? 1 : 0);

    // On the track or on a disabled slider the press goes to the framework unchanged, and later
    // drags are not shifted either.
    if (hold.thumb == 0 || ! slider.isEnabled())
    {
        hold.thumb = 0;
        slider.juce::Slider::mouseDown (e);
        return;
    }

    hold.valueAtPress = hold.thumb == 2 ? slider.getMaxValue() : slider.getMinValue();
    const auto thumbPosition = slider.getPositionOfValue (hold.valueAtPress);
    // Example: a horizontal thumb whose value sits at x = 100, pressed at x = 108, gives offset
    // -8; a drag to 120 is then handed on at 112.
    hold.offset = thumbPosition - (vertical ? e.position.y : e.position.x);

    // The framework gives the press to the thumb whose position is nearer, with a tenth of a pixel
    // in favour of the min thumb below and the max thumb above; handing the press on that tenth
    // towards the held thumb's side makes it take that thumb also when both thumbs lie together.
    const auto towardsOwnSide = (hold.thumb == 2) != vertical ? 0.1f : -0.1f;
    // The horizontal max thumb gets +0.1 (rightwards) and the horizontal min thumb -0.1. On the
    // vertical slider the signs flip, since the max thumb lies above, at smaller y.
    const auto along = thumbPosition + towardsOwnSide;
    const auto pressAt = vertical ? juce::Point<float> (e.position.x, along) : juce::Point<float> (along, e.position.y);

    // While the press is handed on, the value it works out is the thumb's own (see snapValue), so
    // the press itself changes nothing and sends nothing.
    hold.pressing = true;
    // The 0.1-pixel nudge alone would map to a slightly different value; with pressing set,
    // snapValue returns valueAtPress instead.
    slider.juce::Slider::mouseDown (e.withNewPosition (pressAt));
    // Cleared straight after the handed-on press, so drags snap normally.
    hold.pressing = false;
}

void dragThumb (juce::Slider& slider, const TwoValueThumbHold& hold, const juce::MouseEvent& e, bool vertical)
{
    // The press was on the track, so the framework's own drag runs unshifted.
    if (hold.thumb == 0)
    {
        slider.juce::Slider::mouseDrag (e);
        return;
    }

    // Only the coordinate along the slider is shifted; the other one stays the pointer's own.
    const auto shifted = vertical ? e.position.translated (0.0f, hold.offset) : e.position.translated (hold.offset, 0.0f);
    slider.juce::Slider::mouseDrag (e.withNewPosition (shifted));
}

double snapWhileHolding (const TwoValueThumbHold& hold, double attemptedValue)
{
    // Only the press handed on by pressThumb is pinned; every other value passes through
    // unchanged.
    return hold.pressing ? hold.valueAtPress : attemptedValue;
}
} // namespace

//==============================================================================
DoubleParameterSlider::DoubleParameterLookAndFeel::DoubleParameterLookAndFeel()
{
    thumbImage = embeddedImage (EmbeddedResources::slider_tab_png, EmbeddedResources::slider_tab_pngSize);
    barImage = embeddedImage (EmbeddedResources::bias_slider_bar_png, EmbeddedResources::bias_slider_bar_pngSize);
}

DoubleParameterSlider::DoubleParameterLookAndFeel::~DoubleParameterLookAndFeel() = default;

// The track reaches 0.36 of the height past each thumb position, so its ends sit under the thumbs.
// Example h = 30: x = minPos - 10.8, width = maxPos - minPos + 21.6, and y = -37 / 5, which
// integer division truncates to -7.
juce::Rectangle<float> DoubleParameterSlider::DoubleParameterLookAndFeel::barBounds (int h, float minPos, float maxPos) noexcept
{
    const auto height = (double) h;
    return { (float) ((double) minPos - 0.36 * height),
             (float) ((-7 - h) / 5),
             (float) ((double) maxPos - (double) minPos + 0.72 * height),
             (float) height };
}

// A square of side h centred on minPos; for h = 30 it spans minPos - 15 to minPos + 15.
juce::Rectangle<float> DoubleParameterSlider::DoubleParameterLookAndFeel::minThumbBounds (int y, int h, float minPos) noexcept
{
    return { minPos - 0.5f * (float) h, (float) (y + 1), (float) h, (float) h };
}

juce::Rectangle<float> DoubleParameterSlider::DoubleParameterLookAndFeel::maxThumbBounds (int y, int h, float maxPos) noexcept
{
    // The same square shifted right: for h = 30 it spans maxPos - 12 to maxPos + 18, the overhang
    // that the layout's right margin makes room for.
    return { maxPos - 0.4f * (float) h, (float) (y + 1), (float) h, (float) h };
}

void DoubleParameterSlider::DoubleParameterLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                                                          const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The track is drawn first, so the thumbs lie over it.
    drawStretched (g, barImage, barBounds (height, minSliderPos, maxSliderPos));
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void DoubleParameterSlider::DoubleParameterLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int y, int, int height,
                                                                               float, float minSliderPos, float maxSliderPos,
                                                                               const juce::Slider::SliderStyle, juce::Slider&)
{
    drawStretched (g, thumbImage, minThumbBounds (y, height, minSliderPos));
    // The max thumb is drawn last and so lies on top where the thumbs overlap, which is why
    // pressThumb tests it first.
    drawStretched (g, thumbImage, maxThumbBounds (y, height, maxSliderPos));
}

juce::Slider::SliderLayout DoubleParameterSlider::DoubleParameterLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto w = slider.getWidth(), h = slider.getHeight();
    // Leaves 0.6 h on the right and 0.5 h on the left for the thumbs' overhang past the end
    // positions. Example w = 200, h = 30: right = 182 and inset = 15, giving bounds at x 15 with
    // width 167. When w is below 0.6 h, right and inset are both 0, so the width is empty rather
    // than negative.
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
    // Uses the member look-and-feel, which is why the destructor has to detach it.
    setUpSlider (*this, juce::Slider::TwoValueHorizontal, range, sliderLookAndFeel, [this] { sendValuesToParameters(); });
}

DoubleParameterSlider::~DoubleParameterSlider()
{
    // The member look-and-feel is destroyed before the Slider base, so the slider has to stop
    // pointing at it first.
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

void DoubleParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    // The thumb rectangles come from the same layout and bounds functions the drawing uses, so the
    // hit areas match what is on screen.
    const auto bounds = sliderLookAndFeel.getSliderLayout (*this).sliderBounds;
    const auto minThumb = DoubleParameterLookAndFeel::minThumbBounds (bounds.getY(), bounds.getHeight(), getPositionOfValue (getMinValue()));
    const auto maxThumb = DoubleParameterLookAndFeel::maxThumbBounds (bounds.getY(), bounds.getHeight(), getPositionOfValue (getMaxValue()));
    pressThumb (*this, hold, e, minThumb, maxThumb, false);
}

void DoubleParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    dragThumb (*this, hold, e, false);
}

void DoubleParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    // The base runs first so the framework ends its drag with the hold still in place; the hold is
    // then cleared for the next press.
    juce::Slider::mouseUp (e);
    hold = {};
}

double DoubleParameterSlider::snapValue (double attemptedValue, juce::Slider::DragMode dragMode)
{
    // The framework's own snapping runs first, and the hold can only override its result.
    return snapWhileHolding (hold, juce::Slider::snapValue (attemptedValue, dragMode));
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
    // The height minPos - maxPos is positive because on the vertical slider the max position lies
    // above the min one, at smaller y. The track starts h / 7 below the max position and is w / 8
    // wide, both by integer division.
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
    drawStretched (g, thumbImage, thumbBounds (x, width, minSliderPos));
    // Both thumbs share one rectangle shape; the max thumb is drawn last and so lies on top.
    drawStretched (g, thumbImage, thumbBounds (x, width, maxSliderPos));
}

juce::Rectangle<float> DoubleParameterSliderv::DoubleParameterLookAndFeelv::thumbBounds (int x, int width, float sliderPos) noexcept
{
    // With its top edge at the value position the thumb hangs below that position, which is the
    // jump pressThumb makes up for.
    return { (float) x, sliderPos, (float) width, (float) width };
}

juce::Slider::SliderLayout DoubleParameterSliderv::DoubleParameterLookAndFeelv::getSliderLayout (juce::Slider& slider)
{
    const auto w = slider.getWidth(), h = slider.getHeight();
    juce::Slider::SliderLayout layout;
    // Taking one thumb width off the height keeps a thumb at the bottom position inside the
    // component. Example w = 20, h = 200: the bounds are 180 high and the bottom thumb spans 180
    // to 200. The height is clamped at 0 when the component is wider than it is tall.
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

void DoubleParameterSliderv::mouseDown (const juce::MouseEvent& e)
{
    const auto bounds = sliderLookAndFeel.getSliderLayout (*this).sliderBounds;
    // The vertical hit areas are built from the bounds' x and width, as drawLinearSliderThumb
    // builds the drawn thumbs.
    const auto minThumb = DoubleParameterLookAndFeelv::thumbBounds (bounds.getX(), bounds.getWidth(), getPositionOfValue (getMinValue()));
    const auto maxThumb = DoubleParameterLookAndFeelv::thumbBounds (bounds.getX(), bounds.getWidth(), getPositionOfValue (getMaxValue()));
    pressThumb (*this, hold, e, minThumb, maxThumb, true);
}

void DoubleParameterSliderv::mouseDrag (const juce::MouseEvent& e)
{
    dragThumb (*this, hold, e, true);
}

void DoubleParameterSliderv::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    hold = {};
}

double DoubleParameterSliderv::snapValue (double attemptedValue, juce::Slider::DragMode dragMode)
{
    return snapWhileHolding (hold, juce::Slider::snapValue (attemptedValue, dragMode));
}
