// The slider-attached label: follows the slider's value in the slider's own format, and hands typed
// values back to the slider.
#include "SliderAttachedLabel.h"

#include <gtest/gtest.h>

namespace
{
struct LabelFixture : testing::Test
{
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    std::unique_ptr<SliderAttachedLabel> label;

    void SetUp() override
    {
        slider.setRange (0.0, 10.0, 0.0);
        slider.setNumDecimalPlacesToDisplay (1);
        slider.setTextValueSuffix (" Hz");
        slider.setValue (2.0, juce::dontSendNotification);
        label = std::make_unique<SliderAttachedLabel> (slider);
        label->setSize (80, 20);
    }

    juce::String shown() { return label->getLabel().getText(); }

    void type (const juce::String& text)
    {
        auto& l = label->getLabel();
        l.showEditor();
        auto* editor = l.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        l.hideEditor (false); // commits, as losing the focus does
    }
};
} // namespace

TEST_F (LabelFixture, isEmptyUntilTheSliderFirstChanges)
{
    EXPECT_TRUE (shown().isEmpty());
    slider.setValue (3.26, juce::sendNotificationSync);
    EXPECT_EQ (shown(), "3.3 Hz");
}

TEST_F (LabelFixture, showsTheSlidersOwnTextFunction)
{
    slider.textFromValueFunction = [] (double v) { return "~" + juce::String (juce::roundToInt (v)); };
    slider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (shown(), "~7 Hz"); // the slider's text is its function's, then its suffix
}

TEST_F (LabelFixture, typedValuesGoToTheSliderWithinItsRange)
{
    type ("4.5");
    EXPECT_DOUBLE_EQ (slider.getValue(), 4.5);
    EXPECT_EQ (shown(), "4.5 Hz");

    type ("999");
    EXPECT_DOUBLE_EQ (slider.getValue(), 10.0);
    EXPECT_EQ (shown(), "10.0 Hz");

    type ("-3");
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (shown(), "0.0 Hz");

    // Text the slider cannot parse: whatever its own parsing gives, limited to the range.
    slider.setValue (5.0, juce::sendNotificationSync);
    type ("loud");
    EXPECT_DOUBLE_EQ (slider.getValue(), juce::jlimit (0.0, 10.0, slider.getValueFromText ("loud")));
    EXPECT_EQ (shown(), slider.getTextFromValue (slider.getValue()));
}

TEST_F (LabelFixture, editsOnDoubleClickOnlyAndCommitsOnLostFocus)
{
    auto& l = label->getLabel();
    EXPECT_FALSE (l.isEditableOnSingleClick());
    EXPECT_TRUE (l.isEditableOnDoubleClick());
    EXPECT_FALSE (l.doesLossOfFocusDiscardChanges());
    EXPECT_EQ (l.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (l.findColour (juce::Label::textColourId).getARGB(), 0xfffaebd7u);
    EXPECT_EQ (l.getFont().getTypefaceName(), "TeX Gyre Heros");
    EXPECT_EQ (l.getBounds(), label->getLocalBounds());
}

TEST_F (LabelFixture, stopsListeningWhenDestroyed)
{
    label.reset();
    slider.setValue (6.0, juce::sendNotificationSync); // must not reach the destroyed label
    EXPECT_DOUBLE_EQ (slider.getValue(), 6.0);
}
