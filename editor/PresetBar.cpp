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
    // Selects the first item whose text is the name; an empty name shows "Default".
    presetBox.setText (presetManagerRef.getCurrentPreset(), juce::dontSendNotification);
}

void GuipluginAudioProcessorEditor::comboBoxChanged (juce::ComboBox*)
{
    // The file of the item picked, not the last file of its name: two sub-folders may hold presets
    // of the same name. When that file no longer loads, the menu is brought up to date and the box
    // goes back to the preset that is loaded.
    const auto index = presetBox.getSelectedItemIndex();

    if (! juce::isPositiveAndBelow (index, (int) menuPresets.size()) || ! presetManagerRef.loadListedPreset (menuPresets[(size_t) index]))
        refreshPresetList();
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
    // earlier; the menu is rebuilt from the same listing first, so that the index names the same
    // preset in both. The rebuild shows the store's current name; the item at the index is selected
    // when it carries that name, which tells apart presets of the same name in different folders.
    refreshPresetList();

    if (index < 0)
        presetBox.setSelectedId (0, juce::dontSendNotification);
    else if (presetBox.getItemText (index) == presetManagerRef.getCurrentPreset())
        presetBox.setSelectedItemIndex (index, juce::dontSendNotification);
}
