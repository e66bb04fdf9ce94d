// The preset dialogs: built from the framework's alert window, which needs a display (the test
// runs under a private X server when none is set).
#include "PresetLookAndFeel.h"
#include "RenderHelpers.h"

#include <gtest/gtest.h>

using namespace vorn2::test;

TEST (Dialogs, saveDialogHasItsNameFieldButtonsAndDrawing)
{
    PresetLookAndFeel look;
    CreatePresetWindow dialog;
    EXPECT_EQ (dialog.getName(), "Save Preset");
    auto* editor = dialog.getTextEditor ("PresetName");
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->getText().isEmpty());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (17, 80, 240, 35));
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId).getARGB(), 0xffc0b3cbu);
    EXPECT_EQ (dialog.getNumButtons(), 2);
    EXPECT_EQ (dialog.getWidth(), 350);
    EXPECT_EQ (dialog.getHeight(), 210);
    EXPECT_FALSE (dialog.isOpaque());

    dialog.setLookAndFeel (&look);
    auto image = blank (dialog.getWidth(), dialog.getHeight());
    {
        juce::Graphics g (image);
        juce::TextLayout unused;
        look.drawAlertBox (g, dialog, {}, unused);
    }
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff000000u);
    // The purple field behind the name editor, at y 91 whatever the editor's own y.
    auto* e = dialog.getTextEditor ("PresetName");
    EXPECT_EQ (image.getPixelAt (e->getX() + e->getWidth() / 2, 91 + e->getHeight() / 2).getARGB(), 0xff523867u);
    // The captions are drawn in the lavender grey.
    EXPECT_GT (countMatching (image, { 32, 10, 300, 40 }, [] (juce::Colour c) { return c.getRed() > 150 && c.getBlue() > 150; }), 0);
}

TEST (Dialogs, deleteAndOverwriteConfirmationsShowTheirOwnCaption)
{
    PresetLookAndFeel look;
    CreateDeleteAlertWindow dialog;
    EXPECT_EQ (dialog.getName(), "Confrim delete");
    EXPECT_EQ (dialog.getNumButtons(), 2);
    EXPECT_EQ (dialog.getTextEditor ("PresetName"), nullptr);

    const auto drawn = [&look] (juce::AlertWindow& window)
    {
        auto image = blank (350, 210);
        juce::Graphics g (image);
        juce::TextLayout unused;
        look.drawAlertBox (g, window, {}, unused);
        return image;
    };

    const auto deleteImage = drawn (dialog);
    dialog.setName ("OverWrite");
    const auto overwriteImage = drawn (dialog);
    EXPECT_FALSE (sameImage (deleteImage, overwriteImage));
    dialog.setName ("something else");
    EXPECT_TRUE (sameImage (deleteImage, drawn (dialog)));
    // "CONFIRM OVERWRITE" is wider: it reaches into (60, 10) - (80, 50) where "CONFIRM DELETE" does not.
    const auto caption = [] (juce::Colour c) { return c.getRed() > 100; };
    EXPECT_GT (countMatching (overwriteImage, { 60, 10, 30, 40 }, caption), countMatching (deleteImage, { 60, 10, 30, 40 }, caption));
}

TEST (DialogButtons, buttonsReturnTheirCodes)
{
    CreatePresetWindow save;
    CreateDeleteAlertWindow remove;
    // The modal loop returns the pressed button's command ID.
    const auto buttonsOf = [] (juce::AlertWindow& window)
    {
        std::vector<std::pair<juce::String, int>> buttons;
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons.emplace_back (b->getButtonText(), b->getCommandID());
        return buttons;
    };
    using Buttons = std::vector<std::pair<juce::String, int>>;
    EXPECT_EQ (buttonsOf (save), (Buttons { { "Save", 1 }, { "Cancel", 0 } }));
    EXPECT_EQ (buttonsOf (remove), (Buttons { { "Delete", 1 }, { "Cancel", 0 } }));
}

