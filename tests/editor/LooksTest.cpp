// The preset and division looks, the dialogs' drawing, the tooltip look, and the embedded typeface
// they share.
#include "CustomLookAndFeelTT.h"
#include "PresetLookAndFeel.h"
#include "RenderHelpers.h"

#include "EmbeddedResources.h"

#include <gtest/gtest.h>

using namespace vorn2::test;

// Pointer equality, not name equality, shows sharing: two separate look objects must return the
// same typeface object, and it must not be null.
TEST (EmbeddedTypeface, isMadeOnceAndSharedByEveryLook)
{
    PresetLookAndFeel preset;
    TLookAndFeel division;
    ASSERT_NE (preset.getEmbeddedTypeface(), nullptr);
    EXPECT_EQ (preset.getEmbeddedTypeface(), division.getEmbeddedTypeface());
    EXPECT_EQ (preset.getEmbeddedTypeface()->getName(), "TeX Gyre Heros");

    juce::ComboBox box;
    box.setSize (150, 20);
    // Asking twice must give the same typeface pointer, so getComboBoxFont hands back the shared
    // face on each call rather than a new one.
    EXPECT_EQ (preset.getComboBoxFont (box).getTypefacePtr(), preset.getComboBoxFont (box).getTypefacePtr());
    EXPECT_EQ (preset.getComboBoxFont (box).getTypefacePtr(), preset.getEmbeddedTypeface());
}

TEST (ComboBoxLooks, boxesShowTheirTextInTheEmbeddedTypeface)
{
    PresetLookAndFeel preset;
    TLookAndFeel division;

    juce::ComboBox presetBox, divisionBox;
    presetBox.setSize (150, 20);
    divisionBox.setSize (100, 33);
    presetBox.setLookAndFeel (&preset);
    divisionBox.setLookAndFeel (&division);

    EXPECT_FLOAT_EQ (preset.getComboBoxFont (presetBox).getHeight(), 15.0f);
    // The division look's font height stays 50 whatever the box height is: 33 here and 12 after
    // the resize below, so it does not scale with the box.
    EXPECT_FLOAT_EQ (division.getComboBoxFont (divisionBox).getHeight(), 50.0f);
    divisionBox.setSize (100, 12);
    EXPECT_FLOAT_EQ (division.getComboBoxFont (divisionBox).getHeight(), 50.0f);

    // The box's own text label takes the look's font.
    for (auto* box : { &presetBox, &divisionBox })
    {
        // An item has to be selected and resized() called so that the box's label holds text and
        // has taken the look's font before it is inspected.
        box->addItem ("1/16", 1);
        box->setSelectedId (1, juce::dontSendNotification);
        box->resized();
        juce::Label* label = nullptr;
        // The loop keeps the last Label child it finds; the ASSERT_NE below ends the test if the
        // box has none.
        for (auto* child : box->getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                label = l;
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getFont().getTypefaceName(), "TeX Gyre Heros");
        // Both labels must hold the preset look's typeface object, which also ties the division
        // look's label to the one shared face.
        EXPECT_EQ (label->getFont().getTypefacePtr(), preset.getEmbeddedTypeface());
    }

    // Both looks must agree on every colour below; the outline and box background have zero alpha,
    // so the box draws no frame or fill of its own.
    for (auto* look : std::initializer_list<juce::LookAndFeel*> { &preset, &division })
    {
        EXPECT_EQ (look->findColour (juce::ComboBox::outlineColourId).getARGB(), 0x00000000u);
        EXPECT_EQ (look->findColour (juce::ComboBox::textColourId).getARGB(), 0xffffffffu);
        EXPECT_EQ (look->findColour (juce::ComboBox::arrowColourId).getARGB(), 0xffffffffu);
        EXPECT_EQ (look->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0x00000000u);
        EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff3e4042u);
    }
    // Clears each box's pointer to its look before these locals go out of scope.
    presetBox.setLookAndFeel (nullptr);
    divisionBox.setLookAndFeel (nullptr);
}

TEST (PopupMenuLook, itemTextIsDrawnInTheEmbeddedTypefaceAtFifteen)
{
    PresetLookAndFeel look;
    auto drawn = blank (200, 24);
    {
        juce::Graphics g (drawn);
        // The flags, in order, are separator, active, highlighted, ticked and sub-menu, so this is
        // a plain active item with no shortcut, icon or text colour.
        look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, false, "Warm Pump", {}, nullptr, nullptr);
    }
    // The same text placed by hand: 1 in, 5 margin, 15 icon area, 3 off the right, centred left.
    auto expected = blank (200, 24);
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (look.getEmbeddedTypeface()).withHeight (15.0f));
        // Worked out: a 1-pixel inset on every side gives x 1 and height 22; x = 1 + 5 margin + 15
        // icon area = 21, and width = 200 − 2 − 10 (both margins) − 15 − 3 = 170.
        g.drawFittedText ("Warm Pump", juce::Rectangle<int> (21, 1, 200 - 2 - 10 - 15 - 3, 22), juce::Justification::centredLeft, 1);
    }
    EXPECT_TRUE (sameImage (drawn, expected));

    auto otherFace = blank (200, 24);
    {
        juce::Graphics g (otherFace);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (15.0f));
        g.drawFittedText ("Warm Pump", juce::Rectangle<int> (21, 1, 172, 22), juce::Justification::centredLeft, 1);
    }
    // A drawing in the default typeface must not match, so the match above is not something any
    // 15-high font would give.
    EXPECT_FALSE (sameImage (drawn, otherFace));
}

TEST (PopupMenuLook, backgroundSeparatorHighlightAndInactiveItems)
{
    TLookAndFeel look;
    auto background = blank (50, 40);
    {
        juce::Graphics g (background);
        look.drawPopupMenuBackground (g, 50, 40);
    }
    EXPECT_EQ (background.getPixelAt (0, 0).getARGB(), 0xff555555u);
    EXPECT_EQ (background.getPixelAt (25, 20).getARGB(), 0xff555555u);
    // The far corner only needs an alpha of at least 250, which leaves room for edge blending
    // while still showing that the fill reaches the corner.
    EXPECT_GE (background.getPixelAt (49, 39).getAlpha(), 250);

    // Separator: a pink line one pixel high across the middle, 5 in from each side.
    auto separator = blank (200, 9);
    {
        juce::Graphics g (separator);
        look.drawPopupMenuItem (g, { 0, 0, 200, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // In a 9-row area the middle row is 4; x 5 and 194 are inked while x 4 and 195 are not, so the
    // line runs from 5 to 194, 190 pixels long.
    EXPECT_EQ (separator.getPixelAt (5, 4).getARGB(), 0xffffc0cbu);
    EXPECT_EQ (separator.getPixelAt (194, 4).getARGB(), 0xffffc0cbu);
    EXPECT_EQ (separator.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (195, 4).getAlpha(), 0);
    // Rows 0–3 and 5–8 must stay empty, which pins the separator to exactly one row.
    EXPECT_EQ (countMatching (separator, { 0, 0, 200, 4 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
    EXPECT_EQ (countMatching (separator, { 0, 5, 200, 4 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

    // Highlighted and active: filled with the highlight colour; inactive: never filled.
    const auto highlight = look.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    for (auto active : { true, false })
    {
        auto item = blank (200, 24);
        juce::Graphics g (item);
        // Pixel (190, 2) lies away from the text "x", so it shows only the highlight fill or, when
        // inactive, nothing.
        look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, true, false, false, "x", {}, nullptr, nullptr);
        if (active)
            EXPECT_EQ (item.getPixelAt (190, 2), highlight);
        else
            EXPECT_EQ (item.getPixelAt (190, 2).getAlpha(), 0);
    }

    // An inactive item's text is white like an active one's.
    auto inactive = blank (200, 24), active = blank (200, 24);
    {
        juce::Graphics g1 (inactive), g2 (active);
        look.drawPopupMenuItem (g1, { 0, 0, 200, 24 }, false, false, false, false, false, "Item", {}, nullptr, nullptr);
        const juce::Colour red (0xffff0000);
        // The active item is given a red text colour, yet the two images must match, so the look's
        // text colour depends on neither the active flag nor the colour passed in.
        look.drawPopupMenuItem (g2, { 0, 0, 200, 24 }, false, true, false, false, false, "Item", {}, nullptr, &red);
    }
    EXPECT_TRUE (sameImage (inactive, active));
}

TEST (PopupMenuLook, tickAndSubMenuArrowAndNarrowMargins)
{
    PresetLookAndFeel look;
    const auto inked = [] (juce::Colour c) { return c.getAlpha() > 0; };

    auto ticked = blank (200, 24);
    {
        juce::Graphics g (ticked);
        look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, true, false, {}, {}, nullptr, nullptr);
    }
    // The tick sits in the 15-pixel icon area that starts after 1 + 5 pixels.
    EXPECT_GT (countMatching (ticked, { 6, 0, 15, 24 }, inked), 0);
    // Nothing may be inked from x 21 onwards, so the tick is confined to the icon area from x 6 to
    // 20.
    EXPECT_EQ (countMatching (ticked, { 21, 0, 179, 24 }, inked), 0);

    auto folder = blank (200, 24);
    {
        juce::Graphics g (folder);
        look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, true, {}, {}, nullptr, nullptr);
    }
    // The sub-menu arrow sits at the right end: ink appears in the last 25 columns and none in the
    // first 170.
    EXPECT_GT (countMatching (folder, { 175, 0, 25, 24 }, inked), 0);
    EXPECT_EQ (countMatching (folder, { 0, 0, 170, 24 }, inked), 0);

    // Under 100 pixels wide the margin is a twentieth of the width: the tick starts 1 + 3 in.
    auto narrow = blank (60, 24);
    {
        juce::Graphics g (narrow);
        look.drawPopupMenuItem (g, { 0, 0, 60, 24 }, false, true, false, true, false, {}, {}, nullptr, nullptr);
    }
    // 60 / 20 = 3, so the icon area spans x 4 to 18, and x 19 to the right edge stays empty.
    EXPECT_GT (countMatching (narrow, { 4, 0, 15, 24 }, inked), 0);
    EXPECT_EQ (countMatching (narrow, { 19, 0, 41, 24 }, inked), 0);
}

TEST (DialogButtons, turnFromBlackToMagentaWhenHighlightedWithAWhiteOutline)
{
    PresetLookAndFeel look;
    juce::TextButton button ("Save");
    button.setSize (80, 30);
    for (auto highlighted : { false, true })
    {
        auto image = blank (80, 30);
        juce::Graphics g (image);
        // The green passed in never shows: the fill is chosen only by the highlight flag.
        look.drawButtonBackground (g, button, juce::Colours::green, highlighted, false);
        EXPECT_EQ (image.getPixelAt (40, 15).getARGB(), highlighted ? 0xffb41450u : 0xff000000u);
        // Row 1 lies within the outline, which is white in both states.
        EXPECT_EQ (image.getPixelAt (40, 1).getARGB(), 0xffffffffu);
    }
    // Held down but not over: the down flag alone changes nothing.
    auto down = blank (80, 30);
    {
        juce::Graphics g (down);
        look.drawButtonBackground (g, button, juce::Colours::green, false, true);
    }
    EXPECT_EQ (down.getPixelAt (40, 15).getARGB(), 0xff000000u);
}

TEST (TooltipLook, placesTipsFiftyLeftAndBelowTheMouseSizedByTheText)
{
    CustomLookAndFeelTT look;
    const juce::Font measuring (16.0f);
    const juce::String shortText ("Depth of the pump");
    const auto width = measuring.getStringWidth (shortText);
    ASSERT_LT (width, 255);

    // Worked: the mouse at (500, 300) gives x 500 − 50 = 450 and y 300 + 50 = 350; the width is
    // the text's measured width plus 20, and a single line is 36 high.
    EXPECT_EQ (look.getTooltipBounds (shortText, { 500, 300 }, { 0, 0, 1920, 1080 }),
               juce::Rectangle<int> (450, 350, width + 20, 36));
    // Empty text still gets the 20 pixels of padding; the box at (−30, 1120) lies outside the
    // 1920×1080 area, so the parent area does not clamp the bounds.
    EXPECT_EQ (look.getTooltipBounds ({}, { 20, 1070 }, { 0, 0, 1920, 1080 }), juce::Rectangle<int> (-30, 1120, 20, 36));

    juce::String longText;
    // Adding words until the 16-point measurement reaches 255 guarantees the text is at or past
    // the wrapping threshold.
    while (measuring.getStringWidth (longText) < 255)
        longText << "word ";
    const auto wrapped = look.getTooltipBounds (longText, { 500, 300 }, {});
    // A wrapped tip is 255 + 20 = 275 wide and grows taller than one line, but no taller than 200.
    EXPECT_EQ (wrapped.getWidth(), 275);
    EXPECT_GT (wrapped.getHeight(), 36);
    EXPECT_LE (wrapped.getHeight(), 200);

    const auto huge = look.getTooltipBounds (juce::String::repeatedString (longText, 40), { 0, 0 }, {});
    // Forty copies of the long text exceed the height cap: the result is 275 by 200 at (0 − 50, 0
    // + 50).
    EXPECT_EQ (huge, juce::Rectangle<int> (-50, 50, 275, 200));
}

TEST (TooltipLook, wrapsFromAMeasuredWidthOf255)
{
    CustomLookAndFeelTT look;
    const juce::Font measuring (16.0f);
    // Texts of exactly 254 and 255 pixels in the measuring font.
    const auto textOfWidth = [&measuring] (int target)
    {
        // Mixing wide and narrow glyphs in a brute-force search finds a text of an exact pixel
        // width; if no mix hits the target it returns empty, which the ASSERTs below catch.
        for (int wide = 0; wide < 40; ++wide)
            for (int narrow = 0; narrow < 80; ++narrow)
            {
                const auto text = juce::String::repeatedString ("W", wide) + juce::String::repeatedString ("i", narrow);
                if (measuring.getStringWidth (text) == target)
                    return text;
            }
        return juce::String();
    };
    const auto text254 = textOfWidth (254);
    const auto text255 = textOfWidth (255);
    ASSERT_TRUE (text254.isNotEmpty());
    ASSERT_TRUE (text255.isNotEmpty());

    // At 254 pixels the tip stays one line: 254 + 20 = 274 wide and 36 high.
    EXPECT_EQ (look.getTooltipBounds (text254, { 100, 100 }, {}), juce::Rectangle<int> (50, 150, 274, 36));
    const auto wrapped = look.getTooltipBounds (text255, { 100, 100 }, {});
    // One pixel more, at 255, switches to the wrapped width of 275 while the position stays the
    // same.
    EXPECT_EQ (wrapped.getWidth(), 275);
    EXPECT_EQ (wrapped.getPosition(), juce::Point<int> (50, 150));
}

TEST (TooltipLook, drawsABlackBoxWithAFaintOutlineAndWhiteText)
{
    CustomLookAndFeelTT look;
    auto image = blank (120, 36);
    {
        juce::Graphics g (image);
        look.drawTooltip (g, "Rate", 120, 36);
    }
    const auto inside = image.getPixelAt (100, 30);
    // The alpha may be off by one from the expected value to allow for rounding in the fill.
    EXPECT_NEAR (inside.getAlpha(), 0xe6, 1);
    EXPECT_EQ (inside.getRed(), 0);
    // The outline's inner half brightens the edge.
    EXPECT_GT (image.getPixelAt (60, 0).getRed(), 0);
    // White text, left-aligned from x 5.
    EXPECT_GT (countMatching (image, { 5, 2, 40, 32 }, [] (juce::Colour c) { return c.getRed() > 200; }), 0);
    // Columns 0 to 3 hold no bright pixels, so the text starts no further left than the padding
    // allows.
    EXPECT_EQ (countMatching (image, { 0, 2, 4, 32 }, [] (juce::Colour c) { return c.getRed() > 200; }), 0);
}
