#pragma once

#include "EmbeddedTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The popup-menu drawing that the preset look and the division look share: a dark grey background,
    white items in the embedded typeface, pink separators. */
class MenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** The embedded typeface this look draws its texts with (one, shared by every look). */
    juce::Typeface::Ptr getEmbeddedTypeface() const noexcept { return embeddedTypeface->typeface; }

    /** Corner radius of the menu's background, separator and highlight fills. */
    float cornerSize = 0.0f;

protected:
    MenuLookAndFeel();

    juce::SharedResourcePointer<EmbeddedTypeface> embeddedTypeface;
};

/** Look of the preset box, its menu, and the save and delete dialogs with their buttons. */
class PresetLookAndFeel : public MenuLookAndFeel
{
public:
    PresetLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    /** The embedded typeface at three quarters of the box's height. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
};

/** Look of the note-division box and its menu. */
class TLookAndFeel : public MenuLookAndFeel
{
public:
    TLookAndFeel();

    /** The embedded typeface at height 50, whatever the box's height. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
};

/** The save dialog: a name field "PresetName" and the buttons "Save" (1) and "Cancel" (0). */
class CreatePresetWindow : public juce::AlertWindow
{
public:
    CreatePresetWindow();
    ~CreatePresetWindow() override;
};

/** The delete confirmation: the buttons "Delete" (1) and "Cancel" (0). */
class CreateDeleteAlertWindow : public juce::AlertWindow
{
public:
    CreateDeleteAlertWindow();
};
