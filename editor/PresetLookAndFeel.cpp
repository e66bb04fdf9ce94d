/*
 * Draws the preset bar's popup menus, the fonts of the preset and note-division boxes, and the
 * save and delete dialogs. MenuLookAndFeel sets the box and menu colours in its constructor and
 * paints the menu's background and items. PresetLookAndFeel and TLookAndFeel share that drawing
 * and differ in their combo-box font; PresetLookAndFeel also paints the dialog buttons and the
 * dialog box itself. The two dialog classes build their fields and buttons, and the button values
 * 1 and 0 are the modal results the owner checks.
 */
#include "PresetLookAndFeel.h"

namespace
{
namespace Colours
{
    const juce::Colour transparent { 0x00000000 };
    const juce::Colour white { 0xffffffff };
    const juce::Colour black { 0xff000000 };
    const juce::Colour menuBackground { 0xff3e4042 };
    const juce::Colour menuFill { 0xff555555 };
    const juce::Colour separator { 0xffffc0cb };
    const juce::Colour buttonHighlight { 0xffb41450 };
    const juce::Colour caption { 0xffc7bdd1 };
    const juce::Colour nameField { 0xff523867 };
    const juce::Colour nameText { 0xffc0b3cb };
} // namespace Colours

// The box's outline and background are transparent, so only the white text and arrow are drawn and
// whatever lies behind the box shows through.
void setBoxColours (juce::LookAndFeel& look)
{
    look.setColour (juce::ComboBox::outlineColourId, Colours::transparent);
    look.setColour (juce::ComboBox::textColourId, Colours::white);
    look.setColour (juce::ComboBox::arrowColourId, Colours::white);
    look.setColour (juce::ComboBox::backgroundColourId, Colours::transparent);
    look.setColour (juce::PopupMenu::backgroundColourId, Colours::menuBackground);
}
} // namespace

//==============================================================================
MenuLookAndFeel::MenuLookAndFeel()
{
    setBoxColours (*this);
}

void MenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (Colours::menuFill);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
}

void MenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable* icon, const juce::Colour*)
{
    if (isSeparator)
    {
        // The separator is a line at most one pixel high near the middle of the row: for a row 9
        // pixels high, t is 4 and a 1-pixel line is drawn at y + 4.
        const auto r = area.reduced (5, 0);
        const auto t = juce::jmin (r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        const auto lineHeight = juce::jmax (0, juce::jmin (1, r.getHeight() - t));
        g.setColour (Colours::separator);
        g.fillRoundedRectangle (juce::Rectangle<int> (r.getX(), r.getY() + t, r.getWidth(), lineHeight).toFloat(), cornerSize);
        return;
    }

    // The one-pixel inset keeps the highlight fill off the item's edges.
    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r.toFloat(), cornerSize);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (Colours::white);
    }

    // The side margin is 5 pixels, less on narrow items (a 60-pixel item gets 3), and never more
    // than half the remaining width.
    const auto margin = juce::jmin (5, area.getWidth() / 20);
    r.reduce (juce::jmin (margin, r.getWidth() / 2), 0);

    const auto font = embeddedTypeface->withHeight (15.0f);
    g.setFont (font);

    // The first 15 pixels are kept for an icon or tick even when neither is drawn, so the texts of
    // ticked and unticked items line up.
    const auto iconArea = r.removeFromLeft (juce::jmin (15, r.getWidth())).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::jmin (7, r.getWidth()));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The tick is scaled to fit the icon area, narrowed by a fifth of its width on each side,
        // and keeps its proportions.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        r.removeFromRight (juce::jmin ((int) arrowH, r.getWidth()));
        const auto x = (float) r.getRight();
        const auto halfH = (float) (r.getY() + r.getHeight() / 2);

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font.withHeight (font.getHeight() * 0.55f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

//==============================================================================
PresetLookAndFeel::PresetLookAndFeel() = default;

void PresetLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool)
{
    const auto b = button.getLocalBounds().toFloat();
    // Highlighted buttons fill with the accent colour and all others fill black; the down state
    // has no look of its own.
    g.setColour (shouldDrawButtonAsHighlighted ? Colours::buttonHighlight : Colours::black);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (Colours::white);
    // The outline sits one pixel inside the fill so that the 2-pixel stroke is not clipped at the
    // button's edges.
    g.drawRoundedRectangle (b.getX() + 1.0f, b.getY() + 1.0f, juce::jmax (0.0f, b.getWidth() - 2.0f),
                            juce::jmax (0.0f, b.getHeight() - 2.0f), 8.0f, 2.0f);
}

// Draws nothing, so the text field shows the rounded name-field fill that drawAlertBox paints
// behind it.
void PresetLookAndFeel::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void PresetLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout&)
{
    g.setColour (Colours::black);
    g.fillRect (alert.getLocalBounds().toFloat());

    // Only the save dialog has a name field, so its presence tells which dialog is being painted;
    // focus is taken on every paint so that typing goes into the field.
    auto* nameEditor = alert.getTextEditor ("PresetName");
    if (nameEditor != nullptr)
        nameEditor->grabKeyboardFocus();

    g.setColour (Colours::caption);
    g.setFont (g.getCurrentFont().withHeight (20.0f).withExtraKerningFactor (0.35f));

    if (nameEditor != nullptr)
    {
        g.drawFittedText ("SAVE PRESET", 32, 10, 300, 40, juce::Justification::centred, 1);
        g.setFont (g.getCurrentFont().withHeight (12.0f));
        g.drawFittedText ("ENTER PRESET NAME", 80, 52, 200, 20, juce::Justification::centred, 1);
        g.setColour (Colours::nameField);
        // The fill takes the field's x, width and height, but uses a fixed y of 91.
        g.fillRoundedRectangle (juce::Rectangle<int> (nameEditor->getX(), 91, nameEditor->getWidth(), nameEditor->getHeight()).toFloat(), 8.0f);
    }
    else if (alert.getName().equalsIgnoreCase ("overwrite"))
    {
        // Dialogs without a name field are told apart by their component name: "overwrite", in any
        // letter case, gets this caption, and every other dialog gets the delete caption.
        g.drawFittedText ("CONFIRM OVERWRITE", 60, 10, 250, 40, juce::Justification::centred, 1);
    }
    else
    {
        g.drawFittedText ("CONFIRM DELETE", 80, 10, 200, 40, juce::Justification::centred, 1);
    }
}

juce::Font PresetLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The font scales with the box, so a 40-pixel box gives 30-pixel text.
    return embeddedTypeface->withHeight ((float) box.getHeight() * 0.75f);
}

//==============================================================================
TLookAndFeel::TLookAndFeel() = default;

juce::Font TLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return embeddedTypeface->withHeight (50.0f);
}

//==============================================================================
CreatePresetWindow::CreatePresetWindow()
    : juce::AlertWindow ("Save Preset", "Please choose a name for your preset.", juce::MessageBoxIconType::NoIcon, nullptr)
{
    // The editor uses this field name to fill in the current name and to read back the typed one.
    addTextEditor ("PresetName", {}, {}, false);
    // The modal loop returns 1 for Save and 0 for Cancel; neither button has a shortcut key.
    addButton ("Save", 1, juce::KeyPress(), juce::KeyPress());
    addButton ("Cancel", 0, juce::KeyPress(), juce::KeyPress());

    if (auto* nameEditor = getTextEditor ("PresetName"))
    {
        // The fixed bounds sit inside the 350 by 210 dialog, whose captions and field fill are
        // painted at fixed coordinates too.
        nameEditor->setBounds (17, 80, 240, 35);
        nameEditor->setColour (juce::TextEditor::textColourId, Colours::nameText);
    }
    // Marked not opaque, so the framework paints what lies behind the dialog before the dialog
    // draws itself.
    setOpaque (false);
    setSize (350, 210);
}

CreatePresetWindow::~CreatePresetWindow()
{
    // Drops the look the owner set, so the window no longer refers to it while it is destroyed.
    setLookAndFeel (nullptr);
}

CreateDeleteAlertWindow::CreateDeleteAlertWindow()
    : juce::AlertWindow ("Confrim delete", "Delete", juce::MessageBoxIconType::NoIcon, nullptr)
{
    // The editor deletes the current preset only on result 1, which comes from Delete; Cancel
    // returns 0.
    addButton ("Delete", 1, juce::KeyPress(), juce::KeyPress());
    addButton ("Cancel", 0, juce::KeyPress(), juce::KeyPress());
    setOpaque (false);
    setSize (350, 210);
}
