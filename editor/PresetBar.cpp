// The preset bar of the editor: the preset menu, the box's listener and the four click actions.
#include "PluginEditor.h"

void GuipluginAudioProcessorEditor::refreshPresetList()
{
    presetBox.clear (juce::dontSendNotification);

    // The store's listing, so that the menu's items stand in the order of the store's list and a
    // list index is the index of the same preset among the box's items.
    auto* rootMenu = presetBox.getRootMenu();
    int itemId = 1;
    menuPresets.clear();

    for (const auto& entry : presetManagerRef.getPresetListing())
    {
        if (entry.isFolder)
        {
            juce::PopupMenu subMenu;

            for (const auto& preset : entry.presets)
            {
                subMenu.addItem (itemId++, preset.name, true);
                menuPresets.push_back (preset);
            }

            rootMenu->addSubMenu (entry.name, subMenu, true);
        }
        else
        {
            rootMenu->addItem (itemId++, entry.name, true);
            menuPresets.push_back (entry);
        }
    }

    showCurrentPreset();
}

void GuipluginAudioProcessorEditor::showCurrentPreset()
{
    const auto name = presetManagerRef.getCurrentPreset();
    const auto place = presetManagerRef.getCurrentPresetPlace();

    // The item of the file the preset was loaded from: two sub-folders may hold presets of one name.
    for (size_t i = 0; i < menuPresets.size() && ! place.empty(); ++i)
    {
        if (menuPresets[i].name == name && menuPresets[i].place == place)
        {
            presetBox.setSelectedItemIndex ((int) i, juce::dontSendNotification);
            return;
        }
    }

    // Otherwise the first item whose text is the name; an empty name shows "Default".
    presetBox.setText (name, juce::dontSendNotification);
}

void GuipluginAudioProcessorEditor::pickPreset (int itemIndex)
{
    // The file of the item picked, not the last file of its name. When that file no longer loads,
    // the menu is brought up to date and the box goes back to the preset that is loaded.
    if (! juce::isPositiveAndBelow (itemIndex, (int) menuPresets.size()) || ! presetManagerRef.loadListedPreset (menuPresets[(size_t) itemIndex]))
    {
        refreshPresetList();
        return;
    }

    presetBox.setSelectedItemIndex (itemIndex, juce::dontSendNotification);
}

void GuipluginAudioProcessorEditor::comboBoxChanged (juce::ComboBox*)
{
    // A selection made other than through the menu (the keyboard's arrow keys).
    pickPreset (presetBox.getSelectedItemIndex());
}

void GuipluginAudioProcessorEditor::PresetBox::showPopup()
{
    if (onMenuOpening != nullptr)
        onMenuOpening();

    // As the framework's box shows its menu, with the selected item ticked, but every pick is
    // reported, whatever the selection was.
    auto menu = *getRootMenu();
    const auto selectedId = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (auto& item = items.getItem(); item.itemID != 0)
            item.isTicked = item.itemID == selectedId;

    if (menu.getNumItems() == 0)
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);

    auto& look = getLookAndFeel();
    menu.setLookAndFeel (&look);

    // The look places the menu by the box's text label, its one child.
    auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()).withMaximumNumColumns (1);

    for (auto* child : getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
            options = look.getOptionsForComboBoxPopupMenu (*this, *text);

    menu.showMenuAsync (options, [box = juce::Component::SafePointer<PresetBox> (this)] (int itemId)
    {
        if (box == nullptr)
            return;

        box->hidePopup();

        if (itemId != 0 && box->onItemPicked != nullptr)
            box->onItemPicked (itemId);
    });
}

//==============================================================================
void GuipluginAudioProcessorEditor::savePresetAction()
{
    // The host may delete the editor while the dialog's modal loop runs; everything after the loop
    // first checks that it is still there.
    const juce::Component::SafePointer<GuipluginAudioProcessorEditor> editor (this);

    CreatePresetWindow window;
    window.setLookAndFeel (&presetLookAndFeel);

    if (auto* nameEditor = window.getTextEditor ("PresetName"))
        nameEditor->setText (presetManagerRef.getCurrentPreset(), false);

    activeDialog = &window;
    const auto result = window.runModalLoop();

    if (editor == nullptr)
        return;

    activeDialog = nullptr;

    if (result != 1)
        return;

    const auto name = window.getTextEditorContents ("PresetName");

    // A name that cannot name a preset file changes nothing, nor does a save that fails.
    if (! PresetManager::isValidPresetName (name))
        return;

    const auto wasListed = presetManagerRef.getAllPresets().contains (name);

    if (! presetManagerRef.savePreset (name))
        return;

    if (wasListed)
        showCurrentPreset();
    else
        refreshPresetList();
}

void GuipluginAudioProcessorEditor::deletePresetAction()
{
    const juce::Component::SafePointer<GuipluginAudioProcessorEditor> editor (this);

    CreateDeleteAlertWindow window;
    window.setLookAndFeel (&presetLookAndFeel);

    activeDialog = &window;
    const auto result = window.runModalLoop();

    if (editor == nullptr)
        return;

    activeDialog = nullptr;
    window.setLookAndFeel (nullptr);

    if (result != 1)
        return;

    presetManagerRef.deletePreset (presetManagerRef.getCurrentPreset());
    refreshPresetList();
}

void GuipluginAudioProcessorEditor::stepPresetAction (bool forwards)
{
    const auto index = forwards ? presetManagerRef.loadNextPreset() : presetManagerRef.loadPreviousPreset();

    // The store stepped through the folder as it is now, which may differ from the menu built
    // earlier; the menu is rebuilt from the folder first, and the rebuild selects the item of the
    // file the store loaded.
    refreshPresetList();

    if (index < 0)
        presetBox.setSelectedId (0, juce::dontSendNotification);
}
