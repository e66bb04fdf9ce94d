// Two-value sliders: binding to a pair of parameters, the gestures a change sends, the thumbs'
// response to host changes, and the geometry of both looks.
#include "DoubleParameterSlider.h"
#include "RenderHelpers.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vorn2::test;

namespace
{
/** Records what reaches the host, as the host would see it. */
struct HostRecorder : juce::AudioProcessorListener
{
    // Each entry is "begin", "set" or "end" followed by the parameter ID, kept in arrival order so
    // that tests can compare the whole sequence at once.
    std::vector<juce::String> events;
    // Must be set before the recorder hears any change, because idOf dereferences it without a
    // check; SetUp assigns it before adding the listener.
    juce::AudioProcessor* processor = nullptr;

    // Turns the index the callback gets into the parameter's ID through the processor's parameter
    // list; a parameter that is not a RangedAudioParameter shows as "?".
    juce::String idOf (int index) const
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
        return p != nullptr ? p->getParameterID() : juce::String ("?");
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("set " + idOf (index)); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + idOf (index)); }
    // Other processor changes are ignored, so only parameter traffic and gestures reach the event
    // list.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Owns a processor made by createPluginFilter and a recorder listening to it for the whole test,
// so every slider under test talks to real parameters.
struct SliderFixture : testing::Test
{
    // The cast assumes the factory returns this plugin's processor type.
    std::unique_ptr<GuipluginAudioProcessor> processor { static_cast<GuipluginAudioProcessor*> (createPluginFilter()) };
    // Declared after the processor so that it is initialised from an existing processor.
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();
    HostRecorder host;

    void SetUp() override
    {
        host.processor = processor.get();
        // Added only after the recorder knows its processor, since any notification would call
        // idOf.
        processor->addListener (&host);
    }
    // The recorder is destroyed with the fixture, so it has to be removed from the processor
    // before that happens.
    void TearDown() override { processor->removeListener (&host); }

    // Converts a value in the parameter's own units to 0..1 and sets it with no gesture, so the
    // recorder sees only a "set" event, the way a host's automation would arrive.
    void setFromHost (const juce::String& id, float value)
    {
        auto* p = state.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    // Reads the stored value back in the parameter's units, so any snapping the parameter's range
    // applies is visible.
    float valueOf (const juce::String& id) const
    {
        auto* p = state.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
    std::vector<juce::String> takeEvents()
    {
        // After the move, host.events is cleared explicitly, because a moved-from vector is valid
        // but unspecified.
        auto e = std::move (host.events);
        host.events.clear();
        return e;
    }
};

using Events = std::vector<juce::String>;
} // namespace

TEST_F (SliderFixture, bindingPutsTheParametersOnTheThumbsAndSendsNothing)
{
    setFromHost ("FlushAtackAngleStart", 0.2f);
    setFromHost ("FlushAtackAngleEnd", 0.7f);
    // Throws away the events from the two host sets so the check below covers only binding.
    takeEvents();

    // The second argument is the slider's range, here 0 to 1.
    DoubleParameterSlider slider (state, { 0.0, 1.0 });
    slider.setParams ("FlushAtackAngleStart", "FlushAtackAngleEnd");
    EXPECT_NEAR (slider.getMinValue(), 0.2, 1.0e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.7, 1.0e-6);
    EXPECT_EQ (takeEvents(), Events {});
}

// The host stores the start above the end (0.8 and 0.3); binding keeps the min thumb at 0.8 and
// pushes the max thumb up to it, without writing either parameter.
TEST_F (SliderFixture, invertedStoredValuesPushTheMaxThumbUpAndLeaveBothParameters)
{
    setFromHost ("FlushAtackAngleStart", 0.8f);
    setFromHost ("FlushAtackAngleEnd", 0.3f);
    takeEvents();

    DoubleParameterSlider slider (state, { 0.0, 1.0 });
    slider.setParams ("FlushAtackAngleStart", "FlushAtackAngleEnd");
    EXPECT_NEAR (slider.getMinValue(), 0.8, 1.0e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.8, 1.0e-6);
    EXPECT_NEAR (valueOf ("FlushAtackAngleStart"), 0.8f, 1.0e-6);
    EXPECT_NEAR (valueOf ("FlushAtackAngleEnd"), 0.3f, 1.0e-6);
    EXPECT_EQ (takeEvents(), Events {});

    // The user's next change sends the max thumb's value to the max parameter.
    slider.setMinValue (0.6, juce::sendNotificationSync);
    // Setting the min to 0.6 writes both parameters as whole gestures: start becomes 0.6 and end
    // becomes 0.8, the max thumb's value, so the inverted pair is resolved on the next user
    // change.
    EXPECT_EQ (takeEvents(), (Events { "begin FlushAtackAngleStart", "set FlushAtackAngleStart", "end FlushAtackAngleStart",
                                       "begin FlushAtackAngleEnd", "set FlushAtackAngleEnd", "end FlushAtackAngleEnd" }));
    EXPECT_NEAR (valueOf ("FlushAtackAngleStart"), 0.6f, 1.0e-6);
    EXPECT_NEAR (valueOf ("FlushAtackAngleEnd"), 0.8f, 1.0e-6);
}

TEST_F (SliderFixture, aChangeSendsOneCompleteGesturePerChangedParameterMinFirst)
{
    DoubleParameterSlider slider (state, { 0.0, 1.0 });
    slider.setParams ("FlushReleaseAngleStart", "FlushReleaseAngleEnd");
    // Places the thumbs at 0.1 and 1.0 without sending anything, and the host sets below store the
    // same values, so thumbs and parameters agree before the first change.
    slider.setMinAndMaxValues (0.1, 1.0, juce::dontSendNotification);
    setFromHost ("FlushReleaseAngleStart", 0.1f);
    setFromHost ("FlushReleaseAngleEnd", 1.0f);
    takeEvents();

    // Only the min value moves: nothing for the max parameter.
    slider.setMinValue (0.25, juce::sendNotificationSync);
    // 0.1 to 0.25 changes only the start, so one begin-set-end triple appears and none for the end
    // parameter.
    EXPECT_EQ (takeEvents(), (Events { "begin FlushReleaseAngleStart", "set FlushReleaseAngleStart", "end FlushReleaseAngleStart" }));

    // Both move: min first, each a whole gesture.
    slider.setMinAndMaxValues (0.4, 0.6, juce::sendNotificationSync);
    EXPECT_EQ (takeEvents(), (Events { "begin FlushReleaseAngleStart", "set FlushReleaseAngleStart", "end FlushReleaseAngleStart",
                                       "begin FlushReleaseAngleEnd", "set FlushReleaseAngleEnd", "end FlushReleaseAngleEnd" }));

    // The min thumb dragged past the max thumb pushes it along; both parameters hear of it. A drag
    // notifies asynchronously, so the pushed max and the new min arrive in one call.
    slider.setMinValue (0.9, juce::sendNotificationAsync, true);
    // Runs the message loop for 30 ms so that the asynchronous notification is delivered before
    // the events are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // Moving the min to 0.9 pushed the max from 0.6 up to 0.9.
    EXPECT_NEAR (slider.getMaxValue(), 0.9, 1.0e-6);
    EXPECT_EQ (takeEvents(), (Events { "begin FlushReleaseAngleStart", "set FlushReleaseAngleStart", "end FlushReleaseAngleStart",
                                       "begin FlushReleaseAngleEnd", "set FlushReleaseAngleEnd", "end FlushReleaseAngleEnd" }));
}

// The parameter's range turns 0.501 into 0.5, and the thumb is set back to that stored value
// instead of keeping what the user asked for.
TEST_F (SliderFixture, thumbsSettleOnTheParametersStepsAndAnUnchangedStepSendsNothing)
{
    DoubleParameterSlider slider (state, { 0.0, 1.0 });
    slider.setParams ("FlushAtackAngleStart", "FlushAtackAngleEnd");
    slider.setMinValue (0.501, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf ("FlushAtackAngleStart"), 0.5f, 1.0e-6);
    EXPECT_NEAR (slider.getMinValue(), 0.5, 1.0e-6);
    takeEvents();

    slider.setMinValue (0.502, juce::sendNotificationSync); // snaps to 0.50 again
    // 0.502 stores the same 0.5 again, so no gesture is sent for a value that did not change.
    EXPECT_EQ (takeEvents(), Events {});

    // The vertical crossover slider behaves the same way over 20 to 20000: 440.4 is stored as 440,
    // and the thumb follows.
    DoubleParameterSliderv crossover (state, { 20.0, 20000.0 });
    crossover.setParams ("LowMidCrossoverFreq", "MidHighCrossoverFreq");
    crossover.setMinValue (440.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf ("LowMidCrossoverFreq"), 440.0f);
    EXPECT_NEAR (crossover.getMinValue(), 440.0, 1.0e-3);
}

TEST_F (SliderFixture, hostChangesMoveTheThumbsAndSendNothingBack)
{
    DoubleParameterSliderv slider (state, { 20.0, 20000.0 });
    slider.setParams ("LowMidCrossoverFreq", "MidHighCrossoverFreq");
    setFromHost ("LowMidCrossoverFreq", 200.0f);
    setFromHost ("MidHighCrossoverFreq", 2000.0f);
    takeEvents();

    // Min above the max: both thumbs go to it, the max parameter keeps its value.
    setFromHost ("LowMidCrossoverFreq", 5000.0f);
    // The host puts the min at 5000 while the max is 2000: both thumbs show 5000, but
    // MidHighCrossoverFreq is not rewritten.
    EXPECT_NEAR (slider.getMinValue(), 5000.0, 1.0e-3);
    EXPECT_NEAR (slider.getMaxValue(), 5000.0, 1.0e-3);
    EXPECT_FLOAT_EQ (valueOf ("MidHighCrossoverFreq"), 2000.0f);

    // Max below the min: both thumbs go to it, the min parameter keeps its value.
    setFromHost ("MidHighCrossoverFreq", 100.0f);
    EXPECT_NEAR (slider.getMinValue(), 100.0, 1.0e-3);
    EXPECT_NEAR (slider.getMaxValue(), 100.0, 1.0e-3);
    EXPECT_FLOAT_EQ (valueOf ("LowMidCrossoverFreq"), 5000.0f);

    // Only the two host sets appear, with no gestures: moving and clamping the thumbs sends
    // nothing back to the host.
    EXPECT_EQ (takeEvents(), (Events { "set LowMidCrossoverFreq", "set MidHighCrossoverFreq" }));
}

TEST_F (SliderFixture, changesBeforeBindingDoNothing)
{
    const auto startBefore = valueOf ("FlushAtackAngleStart");
    const auto endBefore = valueOf ("FlushAtackAngleEnd");
    takeEvents();

    DoubleParameterSlider slider (state, { 0.0, 1.0 });
    // Neither slider is bound yet, so even synchronous notifications write nothing and send no
    // events.
    slider.setMinAndMaxValues (0.3, 0.4, juce::sendNotificationSync);
    DoubleParameterSliderv crossover (state, { 20.0, 20000.0 });
    crossover.setMinAndMaxValues (300.0, 400.0, juce::sendNotificationSync);

    EXPECT_EQ (takeEvents(), Events {});
    // Exact comparison, because the parameters were never touched.
    EXPECT_EQ (valueOf ("FlushAtackAngleStart"), startBefore);
    EXPECT_EQ (valueOf ("FlushAtackAngleEnd"), endBefore);

    // An ID that names no parameter binds nothing: still nothing is sent.
    slider.setParams ("FlushMix", "FlushAtackAngleEnd");
    // "FlushMix" does not bind as a parameter here, so the pair stays unbound and a change still
    // sends nothing.
    slider.setMinAndMaxValues (0.5, 0.6, juce::sendNotificationSync);
    EXPECT_EQ (takeEvents(), Events {});
}

TEST_F (SliderFixture, slidersAreSetUpAsTwoValueSlidersWithoutTextBoxOrStep)
{
    DoubleParameterSlider horizontal (state, { 0.0, 1.0 });
    DoubleParameterSliderv vertical (state, { 20.0, 20000.0 });
    EXPECT_EQ (horizontal.getSliderStyle(), juce::Slider::TwoValueHorizontal);
    EXPECT_EQ (vertical.getSliderStyle(), juce::Slider::TwoValueVertical);
    EXPECT_EQ (horizontal.getTextBoxPosition(), juce::Slider::NoTextBox);
    // An interval of 0 means the thumbs move continuously; steps come only from the parameters'
    // ranges.
    EXPECT_EQ (horizontal.getInterval(), 0.0);
    EXPECT_EQ (vertical.getMinimum(), 20.0);
    EXPECT_EQ (vertical.getMaximum(), 20000.0);
    // Each slider type installs its own nested look-and-feel class.
    EXPECT_NE (dynamic_cast<DoubleParameterSlider::DoubleParameterLookAndFeel*> (&horizontal.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<DoubleParameterSliderv::DoubleParameterLookAndFeelv*> (&vertical.getLookAndFeel()), nullptr);
}

TEST (DoubleParameterGeometry, horizontalLayoutTrimsHalfTheHeightLeftAndSixTenthsRight)
{
    DoubleParameterSlider::DoubleParameterLookAndFeel look;
    juce::Slider slider;
    slider.setSize (166, 62);
    // At 166 x 62 the left trim is 62 / 2 = 31 and the right trim is 0.6 x 62 = 37.2, leaving
    // 97.8, shown as 98 wide from x = 31 to 129.
    EXPECT_EQ (look.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (31, 0, 98, 62));
    EXPECT_TRUE (look.getSliderLayout (slider).textBoxBounds.isEmpty());

    slider.setSize (30, 62); // narrower than 0.6 of its height
    // 30 - 31 - 37.2 is negative, and the width comes out as 0 instead of below zero.
    EXPECT_EQ (look.getSliderLayout (slider).sliderBounds.getWidth(), 0);

    // Values at both ends of the 166 x 62 slider.
    const auto bar = DoubleParameterSlider::DoubleParameterLookAndFeel::barBounds (62, 31.0f, 129.0f);
    // The bar reaches 0.36 of the height beyond each end: 31 - 22.32 = 8.68, and the width is (129
    // - 31) + 2 x 22.32 = 142.64.
    EXPECT_NEAR (bar.getX(), 8.68f, 1.0e-3f);
    EXPECT_EQ (bar.getY(), -13.0f);
    EXPECT_NEAR (bar.getWidth(), 142.64f, 1.0e-3f);
    EXPECT_EQ (bar.getHeight(), 62.0f);
    const auto minThumb = DoubleParameterSlider::DoubleParameterLookAndFeel::minThumbBounds (0, 62, 31.0f);
    const auto maxThumb = DoubleParameterSlider::DoubleParameterLookAndFeel::maxThumbBounds (0, 62, 129.0f);
    // The min thumb is centred on its position: 31 - 62 / 2 = 0.
    EXPECT_EQ (minThumb, juce::Rectangle<float> (0.0f, 1.0f, 62.0f, 62.0f));
    // The max thumb starts 0.4 of the height left of its position: 129 - 24.8 = 104.2, and its
    // right edge is 104.2 + 62.
    EXPECT_NEAR (maxThumb.getX(), 104.2f, 1.0e-3f);
    EXPECT_NEAR (maxThumb.getRight(), 166.2f, 1.0e-3f);
}

TEST (DoubleParameterGeometry, verticalLayoutLeavesTheWidthBelowAndCentresTheBar)
{
    DoubleParameterSliderv::DoubleParameterLookAndFeelv look;
    juce::Slider slider;
    slider.setSize (58, 221);
    // At 58 x 221 the bottom 58 pixels, one width, are left out: 221 - 58 = 163.
    EXPECT_EQ (look.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (0, 0, 58, 163));
    slider.setSize (58, 50);
    // 50 - 58 is negative, so the height is 0.
    EXPECT_EQ (look.getSliderLayout (slider).sliderBounds.getHeight(), 0);

    // The bar is 7 wide and runs from 23 below the position 40 (y = 63) for 120 - 40 = 80 pixels.
    const auto bar = DoubleParameterSliderv::DoubleParameterLookAndFeelv::barBounds (0, 58, 163, 120.0f, 40.0f);
    EXPECT_NEAR (bar.getX(), 24.328f, 1.0e-3f);
    EXPECT_EQ (bar.getWidth(), 7.0f);
    EXPECT_EQ (bar.getY(), 63.0f); // 23 below maxPos
    EXPECT_EQ (bar.getHeight(), 80.0f);
}

TEST_F (SliderFixture, drawsTheTrackBetweenAndBothThumbs)
{
    DoubleParameterSlider slider (state, { 0.0, 1.0 });
    slider.setParams ("FlushAtackAngleStart", "FlushAtackAngleEnd");
    slider.setSize (166, 62);
    slider.setMinAndMaxValues (0.0, 1.0, juce::dontSendNotification);
    // render and countMatching come from RenderHelpers; the check treats a pixel as drawn when its
    // alpha is above 128.
    const auto image = render (slider);
    const auto opaque = [] (juce::Colour c) { return c.getAlpha() > 128; };
    // The thumbs at both ends and the track between them.
    EXPECT_GT (countMatching (image, { 20, 25, 20, 12 }, opaque), 0);
    EXPECT_GT (countMatching (image, { 128, 25, 20, 12 }, opaque), 0);
    EXPECT_GT (countMatching (image, { 70, 28, 20, 8 }, opaque), 0);

    // With both values at the minimum the right part of the slider is empty.
    slider.setMinAndMaxValues (0.0, 0.0, juce::dontSendNotification);
    // With both values at 0, the right end of the 166-pixel-wide slider (x from 100 to 166) has no
    // opaque pixel, so neither the thumbs nor the track reach it.
    EXPECT_EQ (countMatching (render (slider), { 100, 0, 66, 62 }, opaque), 0);
}
