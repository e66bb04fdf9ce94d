// Image buttons: which half of the two-frame strip each button draws, and where.
#include "ImageButtons.h"
#include "RenderHelpers.h"

#include "EmbeddedResources.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using namespace vorn2::test;

TEST (RetroCircuitSimpleButton, drawsTheTopFrameReleasedAndTheBottomFrameHeldIntoItsTopHalf)
{
    // The constructor argument becomes the component name.
    RetroCircuitSimpleButton button ("Save Button");
    EXPECT_EQ (button.getName(), "Save Button");
    // The fixture has two 16 x 16 frames.
    button.buttonImage = fixtureImage (16, 16, 2);
    // The button is 32 high, but only its top 16 rows are drawn. Normal and hover show frame 0,
    // and only buttonDown shows frame 1.
    button.setSize (16, 32);

    for (auto [state, frame] : { std::pair { juce::Button::buttonNormal, 0 },
                                 std::pair { juce::Button::buttonOver, 0 },
                                 std::pair { juce::Button::buttonDown, 1 } })
    {
        button.setState (state);
        const auto image = render (button);
        EXPECT_EQ (fixtureFrame (image.getPixelAt (0, 0)), frame) << "state " << (int) state;
        EXPECT_EQ (fixtureFrame (image.getPixelAt (15, 15)), frame) << "state " << (int) state;
        // The lower half of the button is never drawn.
        EXPECT_TRUE (isBlank (image.getClippedImage ({ 0, 16, 16, 16 }))) << "state " << (int) state;
    }
}

TEST (Retrotogglebutton, drawsTheOffOrOnFrameOverTheWholeButton)
{
    // The fixture frame is the same 37 x 34 as the button, so each frame covers it exactly.
    Retrotogglebutton button ("poweR Button");
    button.buttonImage = fixtureImage (37, 34, 2);
    button.setSize (37, 34);

    // The frame depends only on the toggle state. All three mouse states must show frame 0 when
    // off and frame 1 when on.
    for (auto on : { false, true })
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            button.setToggleState (on, juce::dontSendNotification);
            button.setState (state);
            const auto image = render (button);
            const auto frame = on ? 1 : 0;
            EXPECT_EQ (fixtureFrame (image.getPixelAt (0, 0)), frame);
            EXPECT_EQ (fixtureFrame (image.getPixelAt (36, 33)), frame);
            EXPECT_EQ (fixtureFrame (image.getPixelAt (18, 17)), frame);
        }
}

TEST (Retrotogglebutton, clickTogglesAndAHostChangeSwitchesTheFrame)
{
    // The plugin factory's result is cast to the concrete processor so its value tree state can be
    // reached. The unique_ptr deletes it at the end of the test.
    std::unique_ptr<GuipluginAudioProcessor> processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
    auto& state = processor->getValueTreeState();
    auto* flushOn = state.getParameter ("FlushOn");

    Retrotogglebutton button ("poweR Button");
    button.buttonImage = fixtureImage (37, 34, 2);
    button.setSize (37, 34);
    // The attachment ties the "FlushOn" parameter to the button's toggle state. It is declared
    // last, so it is destroyed before the button.
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (state, "FlushOn", button);

    // A host change of 0 switches the toggle off, which shows frame 0.
    flushOn->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (fixtureFrame (render (button).getPixelAt (18, 17)), 0);

    flushOn->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (fixtureFrame (render (button).getPixelAt (18, 17)), 1);

    // The dispatch loop runs for 50 ms so the click is processed before checking it. The click
    // flips the toggle back off, and the attachment writes 0 to the parameter.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (flushOn->getValue(), 0.0f);
}

TEST (ImageButtons, drawNothingWithoutAnImage)
{
    // With no buttonImage assigned, neither button draws anything, even with the toggle on.
    RetroCircuitSimpleButton simple ("Next Preset Button");
    Retrotogglebutton toggle ("comp Button");
    simple.setSize (16, 32);
    toggle.setSize (60, 54);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isBlank (render (simple)));
    EXPECT_TRUE (isBlank (render (toggle)));
}

TEST (ImageButtons, realStripsShowDifferentFramesForTheirTwoStates)
{
    Retrotogglebutton comp ("comp Button");
    comp.buttonImage = juce::ImageCache::getFromMemory (EmbeddedResources::cmpbtn_png, EmbeddedResources::cmpbtn_pngSize);
    comp.setSize (60, 54);
    const auto off = render (comp);
    comp.setToggleState (true, juce::dontSendNotification);
    const auto on = render (comp);
    // Counts the pixels where the real comp strip's off and on renders differ. More than 50 of the
    // 60 * 54 = 3240 must differ.
    int differing = 0;
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 60; ++x)
            differing += off.getPixelAt (x, y) != on.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 50);
}
