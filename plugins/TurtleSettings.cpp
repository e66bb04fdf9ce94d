/*
 * Points the editor's settings folder at ".Vorn2" in home, or clears the override with an empty
 * File.
 */
#include "TurtleSettings.h"

#include "PluginEditor.h"

namespace vorn2::plugins
{
void keepWindowSettingsInHomeFolder (bool inHomeFolder)
{
    GuipluginAudioProcessorEditor::setSettingsFolderOverride (
        inHomeFolder ? juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Vorn2")
                     : juce::File());
}
}
