#pragma once

#include "CustomLookAndFeelTT.h"
#include "DoubleParameterSlider.h"
#include "FilmStripLookAndFeel.h"
#include "ImageButtons.h"
#include "MeterComponent.h"
#include "PluginProcessor.h"
#include "PresetLookAndFeel.h"
#include "WindowSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class GainHistoryBuffer;

/** The plug-in's window: a 401 x 854 picture scaled as a whole, every control attached to its
    parameter, the running gain curve, the level meter and the preset bar. The scale is remembered in
    the settings file ("sizeRatio"). */
class GuipluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::ComboBox::Listener,
                                      public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** The pump's gain curve as it runs: 24 times a second the gain history is averaged into one value
        per pixel column and drawn as a white line, newest values on the right. */
    class DynamicDisplay : public juce::Component,
                           public juce::Timer
    {
    public:
        /** `gainHistory` is not owned and must outlive the display; the timer starts at once. */
        explicit DynamicDisplay (GainHistoryBuffer* gainHistory);
        ~DynamicDisplay() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void timerCallback() override;

        /** One averaged gain per pixel column; index 0 holds the newest values. */
        const juce::Array<float>& getColumnValues() const noexcept { return columnValues; }

    private:
        void averageIntoColumns (const float* ring, int newest) noexcept;

        GainHistoryBuffer* gainHistory;
        int displayHeight = 0;
        int displayWidth = 0;
        juce::Array<float> columnValues;
        juce::Path curvePath;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicDisplay)
    };

    /** The 401 x 854 frame in which every child has its place. */
    static constexpr int baseWidth = 401;
    static constexpr int baseHeight = 854;
    static constexpr double defaultSizeRatio = 0.75;
    static constexpr int minimumWidth = 133, minimumHeight = 284, maximumWidth = 802, maximumHeight = 1708;

    explicit GuipluginAudioProcessorEditor (GuipluginAudioProcessor&);
    ~GuipluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Loads the preset that the user picked in the preset box. */
    void comboBoxChanged (juce::ComboBox*) override;

    /** "FlushSyncOn" changed, on whichever thread changed it. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Rebuilds the preset menu from the preset folder, one level deep, in the preset store's list
        order, and shows the current preset. Runs when the window opens, whenever the menu opens,
        after every step and after a save under a new name or a delete. The box shows the item of the
        file the current preset came from, or, when the store does not know it, the first item of
        the current name. */
    void refreshPresetList();

    /** The options of the settings file ("Vorn2", suffix "settings", common to all users). */
    static juce::PropertiesFile::Options getSettingsOptions();

    /** Opens the settings files of `getSettingsOptions` through `settings` and answers the file the
        window reads and writes: the all-users file, or the user's own one (which falls back to the
        all-users values) where the all-users file cannot be saved or read. Each file is read once and
        only values that pass the outside-XML check are kept (see `WindowSettings`). Everything that
        stores a setting for the window goes through it. */
    static WindowSettings::File& openSettings (WindowSettings& settings);

    /** Keeps the settings file in `folder` instead of the framework's locations, for every editor
        opened afterwards; an empty juce::File goes back to them. Test runs use this so that parallel
        runs never share one file. Message thread only. */
    static void setSettingsFolderOverride (const juce::File& folder);

    /** The scale a stored "sizeRatio" text opens the window at: a number that is not finite or not
        above zero (text that is no number reads as 0) gives the default 0.75; any other number is
        limited to the window's size limits. */
    static double sizeRatioFromSetting (double storedValue) noexcept;

private:
    class SyncModeUpdater;

    /** The preset box: a combo box that lets its owner bring the menu up to date just before it
        opens, and that reports every item picked from its menu, also the one already selected (the
        framework's box reports only a change of the selection, so a pick of the item it shows, or of
        another item with the same text, would load nothing). */
    class PresetBox : public juce::ComboBox
    {
    public:
        std::function<void()> onMenuOpening;
        /** An item was picked from the menu; given its item ID. Its selection is left to the owner. */
        std::function<void (int itemId)> onItemPicked;

        void showPopup() override;
    };

    void applyKnobVisibility (float syncOnValue);
    void setUpKnob (juce::Slider& knob, juce::Slider::SliderStyle style, juce::LookAndFeel& look,
                    bool pointingHand, bool popupOnDrag);
    void savePresetAction();
    void deletePresetAction();
    void stepPresetAction (bool forwards);
    void showCurrentPreset();
    void pickPreset (int itemIndex);

    juce::Image backgroundImage;
    GuipluginAudioProcessor& audioProcessor;
    PresetManager& presetManagerRef;

    PresetBox presetBox;
    juce::ComboBox syncDivisionBox;
    juce::TooltipWindow tooltipWindow;

    // The value bubbles of the knobs and two-value sliders live on this transparent layer over the
    // whole 401 x 854 frame, which takes the window's scale like every control, so the bubbles grow
    // and shrink with the window. It lets every mouse event through to the controls below.
    juce::Component valuePopupLayer;

    CustomLookAndFeelTT tooltipLookAndFeel;
    CustomLookAndFeelA knobLookAndFeelA;
    CustomLookAndFeelC knobLookAndFeelC;
    CustomLookAndFeelD knobLookAndFeelD;
    PresetLookAndFeel presetLookAndFeel;
    TLookAndFeel divisionLookAndFeel;

    RetroCircuitSimpleButton saveButton { "Save Button" };
    RetroCircuitSimpleButton deleteButton { "Delete Button" };
    RetroCircuitSimpleButton previousPresetButton { "Previous Preset Button" };
    RetroCircuitSimpleButton nextPresetButton { "Next Preset Button" };
    Retrotogglebutton powerButton { "poweR Button" };
    Retrotogglebutton compButton { "comp Button" };

    std::unique_ptr<juce::Slider> compSlider, rateKnob, syncRateKnob, depthKnob, gainSlider;
    std::unique_ptr<juce::Slider> attackBiasKnob, releaseBiasKnob;
    std::unique_ptr<DoubleParameterSlider> attackAngleSlider, releaseAngleSlider;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::unique_ptr<SliderAttachment> compAttachment, rateAttachment, depthAttachment, gainAttachment;
    std::unique_ptr<SliderAttachment> attackBiasAttachment, releaseBiasAttachment;
    std::unique_ptr<ComboBoxAttachment> divisionAttachment;
    std::unique_ptr<SliderAttachment> syncRateAttachment;
    std::unique_ptr<DoubleParameterSliderv> crossoverSlider;
    std::unique_ptr<ButtonAttachment> powerAttachment, compButtonAttachment;

    MeterComponent outputMeter;
    DynamicDisplay gainCurveDisplay;
    WindowSettings appProperties;

    // Carries a change of "FlushSyncOn" made on another thread to the message thread.
    std::unique_ptr<SyncModeUpdater> syncModeUpdater;

    // The presets of the box's items, in item order, as the last rebuild of the menu found them.
    std::vector<PresetManager::ListingEntry> menuPresets;

    // The preset dialog whose modal loop is running, if any: the editor dismisses it when it goes.
    juce::Component::SafePointer<juce::AlertWindow> activeDialog;

    // Layout waits until the constructor sets the window's final size, so that the framework's
    // resizes of the empty window never overwrite the remembered scale.
    bool layoutReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessorEditor)
};
