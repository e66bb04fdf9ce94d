/*
 * Builds and lays out the effect's window. It creates the film-strip knobs, the two-value sliders,
 * the preset bar, the buttons, the meter and the gain-curve display, then binds the controls to
 * the processor's parameter tree through attachments. A parameter listener and an async updater
 * keep the visibility of the rate and sync-rate knobs in step with the sync parameter. The window
 * scale is read from a shared settings file, clamped to the size limits and written back on every
 * resize. Each child is placed at fixed base coordinates and scaled by a single affine transform.
 */
#include "PluginEditor.h"

#include "EmbeddedResources.h"
#include "OutsideXml.h"
#include "ParameterIDs.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Key under which the window scale, the width divided by baseWidth, is stored in the settings
// file.
const juce::String sizeRatioKey { "sizeRatio" };

std::optional<juce::File>& settingsFolderOverride()
{
    // A function-local static exists before its first use and lives for the whole process. An
    // empty optional means the default settings folder is used.
    static std::optional<juce::File> folder;
    return folder;
}

juce::Image embeddedImage (const char* data, int size)
{
    // Goes through ImageCache, so repeated calls with the same bytes can reuse one decoded image.
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

//==============================================================================
/** Hops a change of "FlushSyncOn" reported on another thread over to the message thread, where the
    editor reads the parameter's latest value. */
class GuipluginAudioProcessorEditor::SyncModeUpdater : public juce::AsyncUpdater
{
public:
    // Holds both the editor and the raw parameter value by reference. The editor owns this
    // updater, and the parameter belongs to the processor's tree.
    SyncModeUpdater (GuipluginAudioProcessorEditor& e, std::atomic<float>& value) : editor (e), syncOn (value) {}
    // Cancelling here means no queued callback reaches an editor that is being destroyed.
    ~SyncModeUpdater() override { cancelPendingUpdate(); }

    // Reads the value at callback time, not the value that came with the change. A burst of
    // changes therefore collapses into one update that shows the latest state.
    void handleAsyncUpdate() override { editor.applyKnobVisibility (syncOn.load()); }

private:
    GuipluginAudioProcessorEditor& editor;
    std::atomic<float>& syncOn;
};

//==============================================================================
juce::PropertiesFile::Options GuipluginAudioProcessorEditor::getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vorn2";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    // The file is shared by all users of the machine. On macOS it lives under the Application
    // Support library folder.
    options.commonToAllUsers = true;

    // An override replaces the folder name with a full path. Without one, the framework's default
    // location applies.
    if (const auto& folder = settingsFolderOverride(); folder.has_value())
        options.folderName = folder->getFullPathName();

    return options;
}

WindowSettings::File& GuipluginAudioProcessorEditor::openSettings (WindowSettings& settings)
{
    // Every opening uses the same options, so the editor's reads and writes all land in one file.
    return settings.open (getSettingsOptions());
}

void GuipluginAudioProcessorEditor::setSettingsFolderOverride (const juce::File& folder)
{
    // Passing an empty File clears the override and restores the default location.
    if (folder == juce::File())
        settingsFolderOverride().reset();
    else
        settingsFolderOverride() = folder;
}

double GuipluginAudioProcessorEditor::sizeRatioFromSetting (double storedValue) noexcept
{
    // A stored scale that is missing (read as NaN), infinite, zero or negative falls back to
    // defaultSizeRatio.
    if (! std::isfinite (storedValue) || storedValue <= 0.0)
        return defaultSizeRatio;

    // The smallest scale whose truncated size meets both minimum limits, the largest that stays
    // within both maximum limits.
    const auto smallest = std::max ((double) minimumWidth / baseWidth, (double) minimumHeight / baseHeight);
    const auto largest = std::min ((double) maximumWidth / baseWidth, (double) maximumHeight / baseHeight);
    // A stored scale above the largest allowed value comes back as largest, and one below the
    // smallest as smallest.
    return juce::jlimit (smallest, largest, storedValue);
}

//==============================================================================
GuipluginAudioProcessorEditor::GuipluginAudioProcessorEditor (GuipluginAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      audioProcessor (p),
      presetManagerRef (*p.presetManager),
      tooltipWindow (nullptr, 700),
      outputMeter (p.meterLevels.levelLeft, p.meterLevels.levelRight),
      gainCurveDisplay (&p.pumper.gainHistory)
{
    auto& tree = audioProcessor.getValueTreeState();

    // Tooltips appear after 100 ms, replacing the 700 ms given when the window was constructed.
    tooltipWindow.setMillisecondsBeforeTipAppears (100);
    tooltipWindow.setLookAndFeel (&tooltipLookAndFeel);

    // Added first so the display lies beneath every child added later.
    addAndMakeVisible (gainCurveDisplay);

    // The knobs, in the order in which they lie on top of each other.
    const auto makeKnob = [this] (std::unique_ptr<juce::Slider>& knob, const char* name, bool visible)
    {
        knob = std::make_unique<juce::Slider> (name);
        // Hidden knobs are still children, so applyKnobVisibility can later show them without
        // adding them again.
        if (visible)
            addAndMakeVisible (*knob);
        else
            addChildComponent (*knob);
    };

    // Both rate knobs start hidden, and applyKnobVisibility below shows one of them. The sync-rate
    // knob gets no drag popup.
    makeKnob (syncRateKnob, "syncRateKnob", false);
    setUpKnob (*syncRateKnob, juce::Slider::RotaryVerticalDrag, knobLookAndFeelA, true, false);
    makeKnob (compSlider, "compSlider", true);
    setUpKnob (*compSlider, juce::Slider::RotaryHorizontalDrag, knobLookAndFeelD, true, true);
    makeKnob (gainSlider, "gainSlider", true);
    setUpKnob (*gainSlider, juce::Slider::RotaryVerticalDrag, knobLookAndFeelA, true, true);
    // The suffix appears only in the drag popup, because these knobs have no text box.
    gainSlider->setTextValueSuffix (" dB");
    // The free-rate knob gets a drag popup but keeps the default mouse cursor.
    makeKnob (rateKnob, "rateKnob", false);
    setUpKnob (*rateKnob, juce::Slider::RotaryVerticalDrag, knobLookAndFeelA, false, true);
    makeKnob (depthKnob, "depthKnob", true);
    setUpKnob (*depthKnob, juce::Slider::RotaryVerticalDrag, knobLookAndFeelA, true, true);
    makeKnob (attackBiasKnob, "attackBiasKnob", true);
    setUpKnob (*attackBiasKnob, juce::Slider::RotaryVerticalDrag, knobLookAndFeelC, true, true);
    makeKnob (releaseBiasKnob, "releaseBiasKnob", true);
    setUpKnob (*releaseBiasKnob, juce::Slider::RotaryVerticalDrag, knobLookAndFeelC, true, true);

    // Item IDs start at 1 because a ComboBox treats ID 0 as nothing selected.
    syncDivisionBox.addItemList (rateDivisions, 1);
    addAndMakeVisible (syncDivisionBox);
    syncDivisionBox.setLookAndFeel (&divisionLookAndFeel);

    addAndMakeVisible (outputMeter);

    // The preset bar.
    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLookAndFeel);
    presetBox.setTextWhenNothingSelected ("Default");
    presetBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetBox.addListener (this);
    // Presets may come and go in the folder while the window is open (another instance saves, the
    // user copies files): the menu is read again whenever it opens.
    presetBox.onMenuOpening = [this] { refreshPresetList(); };
    // onItemPicked passes an item ID, which is turned back into the list index that pickPreset
    // takes.
    presetBox.onItemPicked = [this] (int itemId) { pickPreset (presetBox.indexOfItemId (itemId)); };
    // Fills the list once so the box has items before it is first opened.
    refreshPresetList();

    // The click actions call members at once and touch nothing of the lambda afterwards: a modal
    // dialog may outlive the editor, and with it the button that holds the lambda.
    const auto setUpPresetButton = [this] (RetroCircuitSimpleButton& button, const char* image, int size,
                                           std::function<void()> action)
    {
        // Each preset button draws from its own embedded two-frame strip.
        button.buttonImage = embeddedImage (image, size);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.onClick = std::move (action);
        addAndMakeVisible (button);
    };

    setUpPresetButton (saveButton, EmbeddedResources::P_Save_png, EmbeddedResources::P_Save_pngSize,
                       [this] { savePresetAction(); });
    setUpPresetButton (deleteButton, EmbeddedResources::P_Reset_png, EmbeddedResources::P_Reset_pngSize,
                       [this] { deletePresetAction(); });
    setUpPresetButton (previousPresetButton, EmbeddedResources::P_Up_png, EmbeddedResources::P_Up_pngSize,
                       [this] { stepPresetAction (false); });
    setUpPresetButton (nextPresetButton, EmbeddedResources::P_Down_png, EmbeddedResources::P_Down_pngSize,
                       [this] { stepPresetAction (true); });

    // The power and comp toggles get no onClick. Their state comes only from the ButtonAttachments
    // made further down.
    powerButton.buttonImage = embeddedImage (EmbeddedResources::pwr_offon_png, EmbeddedResources::pwr_offon_pngSize);
    powerButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (powerButton);
    compButton.buttonImage = embeddedImage (EmbeddedResources::cmpbtn_png, EmbeddedResources::cmpbtn_pngSize);
    compButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (compButton);

    // Converts a parameter Identifier into the String form that the attachments and the listener
    // calls take.
    const auto id = [] (const juce::Identifier& identifier) { return identifier.toString(); };

    // When made, each attachment sets its control to the parameter's current value. After that it
    // keeps the control and the parameter in step in both directions.
    syncRateAttachment = std::make_unique<SliderAttachment> (tree, id (ParameterIDs::flushRateSync), *syncRateKnob);
    divisionAttachment = std::make_unique<ComboBoxAttachment> (tree, id (ParameterIDs::timeRateSync), syncDivisionBox);
    compAttachment = std::make_unique<SliderAttachment> (tree, id (ParameterIDs::flushComp), *compSlider);
    rateAttachment = std::make_unique<SliderAttachment> (tree, id (ParameterIDs::flushRate), *rateKnob);
    depthAttachment = std::make_unique<SliderAttachment> (tree, id (ParameterIDs::flushDepth), *depthKnob);
    gainAttachment = std::make_unique<SliderAttachment> (tree, id (ParameterIDs::flushGain), *gainSlider);
    attackBiasAttachment = std::make_unique<SliderAttachment> (tree, id (ParameterIDs::flushAtackBias), *attackBiasKnob);
    releaseBiasAttachment = std::make_unique<SliderAttachment> (tree, id (ParameterIDs::flushReleaseBias), *releaseBiasKnob);

    // The two-value sliders.
    const auto setUpTwoValueSlider = [this] (juce::Slider& slider)
    {
        addAndMakeVisible (slider);
        slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The popup shows while dragging but not on hover, and it is drawn inside valuePopupLayer.
        // 2000 is the hover timeout in milliseconds.
        slider.setPopupDisplayEnabled (true, false, &valuePopupLayer, 2000);
    };

    // The value range is given at construction, and setParams then receives the pair of parameter
    // IDs for the two values.
    attackAngleSlider = std::make_unique<DoubleParameterSlider> (tree, juce::Range<double> (0.0, 1.0));
    setUpTwoValueSlider (*attackAngleSlider);
    attackAngleSlider->setNumDecimalPlacesToDisplay (1);
    attackAngleSlider->setParams (id (ParameterIDs::flushAtackAngleStart), id (ParameterIDs::flushAtackAngleEnd));

    releaseAngleSlider = std::make_unique<DoubleParameterSlider> (tree, juce::Range<double> (0.0, 1.0));
    setUpTwoValueSlider (*releaseAngleSlider);
    releaseAngleSlider->setNumDecimalPlacesToDisplay (1);
    releaseAngleSlider->setParams (id (ParameterIDs::flushReleaseAngleStart), id (ParameterIDs::flushReleaseAngleEnd));

    crossoverSlider = std::make_unique<DoubleParameterSliderv> (tree, juce::Range<double> (20.0, 20000.0));
    setUpTwoValueSlider (*crossoverSlider);
    // A skew of 0.4 gives the low frequencies more of the slider's travel. Example: the slider's
    // midpoint maps to 20 + 19980 * 0.5^(1/0.4), which is about 3552 Hz.
    crossoverSlider->setSkewFactor (0.4, false);
    crossoverSlider->setNumDecimalPlacesToDisplay (0);
    crossoverSlider->setTextValueSuffix (" Hz");
    crossoverSlider->setParams (id (ParameterIDs::lowMidCrossoverFreq), id (ParameterIDs::midHighCrossoverFreq));

    powerAttachment = std::make_unique<ButtonAttachment> (tree, id (ParameterIDs::flushOn), powerButton);
    compButtonAttachment = std::make_unique<ButtonAttachment> (tree, id (ParameterIDs::compOn), compButton);

    // Over every control, under the corner handle.
    valuePopupLayer.setInterceptsMouseClicks (false, false);
    // Added after every control so its popups paint above them. setResizable adds the corner
    // handle later, which puts the handle above this layer.
    addAndMakeVisible (valuePopupLayer);

    // Which rate knob shows follows "FlushSyncOn".
    auto* syncOn = tree.getRawParameterValue (id (ParameterIDs::flushSyncOn));
    // The updater is made before the listener is registered, because parameterChanged may use it
    // from any thread as soon as registration happens.
    syncModeUpdater = std::make_unique<SyncModeUpdater> (*this, *syncOn);
    tree.addParameterListener (id (ParameterIDs::flushSyncOn), this);
    // Applies the current value once, since the listener reports only changes that come later.
    applyKnobVisibility (syncOn->load());

    // Window size. The scale is read before the size limits are set: setting them resizes the empty
    // window, and no layout runs (nor is a scale stored) until the final size is set below.
    // The stored number is read strictly rather than by the framework's own number reader.
    const auto storedRatio = OutsideXml::readNumber (openSettings (appProperties).getValue (sizeRatioKey))
                                 .value_or (std::numeric_limits<double>::quiet_NaN());
    // Example: a missing key reads as NaN, which sizeRatioFromSetting turns into defaultSizeRatio.
    const auto sizeRatio = sizeRatioFromSetting (storedRatio);

    // The aspect ratio is set first so the constrainer keeps the proportions during every user
    // drag.
    getConstrainer()->setFixedAspectRatio ((double) baseWidth / baseHeight);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setResizable (true, true);

    // The size is truncated and then clamped again, with width and height clamped separately, so
    // neither leaves its limits.
    const auto width = juce::jlimit (minimumWidth, maximumWidth, (int) (baseWidth * sizeRatio));
    const auto height = juce::jlimit (minimumHeight, maximumHeight, (int) (baseHeight * sizeRatio));
    // From this point on, resized lays out the children and stores the scale.
    layoutReady = true;

    // setSize does nothing when the size is unchanged, so in that case resized is called directly
    // to place the children.
    if (getWidth() == width && getHeight() == height)
        resized();
    else
        setSize (width, height);
}

GuipluginAudioProcessorEditor::~GuipluginAudioProcessorEditor()
{
    // A preset dialog still open goes with the editor: its modal loop ends with "Cancel", and its
    // action sees that the editor is gone and does nothing more.
    if (auto* dialog = activeDialog.getComponent())
    {
        dialog->setLookAndFeel (nullptr);
        dialog->setVisible (false);
        // The modal loop receives result 0.
        dialog->exitModalState (0);
    }

    // Each look set in the constructor is detached, so no component keeps a pointer to a look
    // object as the editor's members are destroyed.
    for (auto* knob : { syncRateKnob.get(), compSlider.get(), gainSlider.get(), rateKnob.get(), depthKnob.get(),
                        attackBiasKnob.get(), releaseBiasKnob.get() })
        knob->setLookAndFeel (nullptr);

    attackAngleSlider->setLookAndFeel (nullptr);
    releaseAngleSlider->setLookAndFeel (nullptr);
    crossoverSlider->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    syncDivisionBox.setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);

    // The listeners are removed and any pending update cancelled, so no sync-mode callback arrives
    // once destruction has begun.
    presetBox.removeListener (this);
    audioProcessor.getValueTreeState().removeParameterListener (ParameterIDs::flushSyncOn.toString(), this);
    syncModeUpdater->cancelPendingUpdate();
}

//==============================================================================
void GuipluginAudioProcessorEditor::setUpKnob (juce::Slider& knob, juce::Slider::SliderStyle style, juce::LookAndFeel& look,
                                               bool pointingHand, bool popupOnDrag)
{
    knob.setSliderStyle (style);
    // There is no text box, so a value is shown only through the drag popup, and only when
    // popupOnDrag is set.
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 100, 100);
    knob.setLookAndFeel (&look);

    if (pointingHand)
        knob.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (popupOnDrag)
        knob.setPopupDisplayEnabled (true, false, &valuePopupLayer, 2000);
}

void GuipluginAudioProcessorEditor::parameterChanged (const juce::String&, float newValue)
{
    // Components are shown and hidden on the message thread only; from any other thread the change
    // is carried there, and the parameter's value at that time decides.
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyKnobVisibility (newValue);
    else
        syncModeUpdater->triggerAsyncUpdate();
}

void GuipluginAudioProcessorEditor::applyKnobVisibility (float syncOnValue)
{
    // Only an exact zero selects the free rate. Any other value selects sync, so exactly one of
    // the two knobs is visible.
    rateKnob->setVisible (syncOnValue == 0.0f);
    syncRateKnob->setVisible (syncOnValue != 0.0f);
}

//==============================================================================
void GuipluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The image is fetched through ImageCache on each paint and stretched to the whole window,
    // matching the scaled layout.
    backgroundImage = embeddedImage (EmbeddedResources::Vorn2_Back_png, EmbeddedResources::Vorn2_Back_pngSize);
    g.drawImage (backgroundImage, getLocalBounds().toFloat());
}

void GuipluginAudioProcessorEditor::resized()
{
    // Ignores the resizes that happen while the constructor sets the limits, before the scale has
    // been read.
    if (! layoutReady)
        return;

    // The scale comes from the width alone, and the fixed aspect ratio keeps the height in step.
    // Example: a window one and a half times baseWidth gives a scale of 1.5.
    const float sizeRatio = (float) getWidth() / (float) baseWidth;
    // Written on every resize, so the next editor opens at the last size. It is written only while
    // the settings file is open.
    if (auto* settings = appProperties.get())
        settings->setValue (sizeRatioKey, (double) sizeRatio);

    // Children keep their base-size bounds, and this transform scales each one about the editor's
    // origin, so positions and sizes grow together.
    const auto scale = juce::AffineTransform::scale (sizeRatio);
    const auto place = [&scale] (juce::Component& child, int x, int y, int w, int h)
    {
        child.setBounds (x, y, w, h);
        child.setTransform (scale);
    };

    place (presetBox, 40, 33, 150, 20);
    place (saveButton, 281, 36, 16, 32);
    place (deleteButton, 306, 36, 16, 32);
    place (previousPresetButton, 224, 36, 16, 32);
    place (nextPresetButton, 246, 36, 16, 32);
    place (powerButton, 150, 762, 37, 34);
    place (compButton, 64, 380, 60, 54);
    place (*compSlider, 122, 379, 187, 62);
    place (*attackAngleSlider, 15, 287, 166, 62);
    place (*releaseAngleSlider, 165, 287, 166, 62);
    place (syncDivisionBox, 285, 136, 100, 33);
    place (*crossoverSlider, 325, 210, 58, 221);
    place (*depthKnob, 50, 465, 102, 94);
    // 120 pixels of drag sweep the knob through its whole range.
    depthKnob->setMouseDragSensitivity (120);
    // The rate and sync-rate knobs sit almost on the same spot, and only one of them is visible at
    // a time.
    place (*rateKnob, 86, 430, 209, 209);
    place (*syncRateKnob, 86, 435, 209, 209);
    place (*gainSlider, 50, 598, 102, 94);
    gainSlider->setMouseDragSensitivity (120);
    place (*attackBiasKnob, 27, 205, 117, 98);
    attackBiasKnob->setMouseDragSensitivity (120);
    place (*releaseBiasKnob, 176, 205, 117, 98);
    releaseBiasKnob->setMouseDragSensitivity (120);
    place (gainCurveDisplay, 58, 87, 187, 89);
    place (outputMeter, 297, 50, 270, 80);
    // The popup layer covers the whole base area, so once scaled it covers the whole window.
    place (valuePopupLayer, 0, 0, baseWidth, baseHeight);
}
