// The editor window: the remembered scale, the layout, the wiring of every control to its parameter,
// the rate-knob swap that "FlushSyncOn" drives from any thread, and opening and closing the window
// while the audio runs.
#include "EditorTestSupport.h"

#include "ParameterIDs.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace vorn2::test;

namespace
{
// The fixture adds nothing to EditorTestBase: each test gets its own HOME, its own settings folder
// and the stderr watch for framework assertions.
class EditorWindow : public EditorTestBase
{
};

/** Renders blocks through the processor on a thread of its own, as a host's audio thread does. */
class AudioThread
{
public:
    // The play head is set and prepareToPlay runs before the thread starts, so processBlock never
    // runs on an unprepared processor.
    explicit AudioThread (GuipluginAudioProcessor& p) : processor (p)
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    // The thread is joined before the play head is cleared and resources are released, so no block
    // can run against either.
    ~AudioThread()
    {
        stop = true;
        thread.join();
        processor.setPlayHead (nullptr);
        processor.releaseResources();
    }

    int blocksRendered() const { return blocks.load(); }

private:
    // Reports a transport that is always playing at 120 BPM, at the position the render loop
    // advances after each block.
    struct PlayHead : juce::AudioPlayHead
    {
        std::atomic<double> ppq { 0.0 };
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (ppq.load());
            info.setIsPlaying (true);
            return info;
        }
    };

    // The seeded Random gives the same noise, between -0.25 and 0.25, on every run.
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

            {
                // Holds the processor's callback lock around each block, so anything else that
                // takes that lock waits until the block is finished.
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            // A block is 256 / 48000 s, about 5.33 ms, and 120 BPM is two beats per second, so
            // each block advances about 0.0107 quarter notes.
            playHead.ppq = playHead.ppq.load() + 256.0 / 48000.0 * 2.0;
            ++blocks;
            // The 2 ms pause keeps the loop from spinning and leaves the message thread time to
            // run.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    GuipluginAudioProcessor& processor;
    PlayHead playHead;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// Rounds a stored double to single precision, so it compares exactly with a scale computed as a
// float.
float asFloat (double value) { return (float) value; }
} // namespace

//==============================================================================
struct ScaleCase
{
    const char* what;
    // nullopt means no settings file is written for the case.
    std::optional<juce::String> stored;
    // The window size expected when the editor opens.
    int width, height;
};

TEST_F (EditorWindow, OpensAtTheRememberedScaleWithinItsLimits)
{
    // The base frame is 401 x 854. For example, 1.5 gives 601.5 x 1281 and opens 601 wide; 10 is
    // held at the largest size 802 x 1708, and 0.01 at the smallest size 133 x 284.
    const ScaleCase cases[] = {
        { "no settings file", std::nullopt, 300, 640 },
        { "1.5", "1.5", 601, 1281 },
        { "2.0", "2.0", 802, 1708 },
        { "1", "1", 401, 854 },
        { "0 falls back to the default", "0", 300, 640 },
        { "a negative scale falls back to the default", "-1", 300, 640 },
        { "text that is no number falls back to the default", "abc", 300, 640 },
        { "too large is limited to the largest size", "10", 802, 1708 },
        { "too small is limited to the smallest size", "0.01", 133, 284 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Deleting the folder means each case sees only the setting it writes itself.
        settingsFolder.deleteRecursively();
        if (c.stored)
            writeSizeRatio (*c.stored);

        // A capture of its own for each case, so any assertion is tied to the opening that caused
        // it.
        StderrCapture capture;
        auto& window = openEditor();
        EXPECT_EQ (window.getWidth(), c.width);
        EXPECT_EQ (window.getHeight(), c.height);

        // Every child keeps its place in the 401 x 854 frame and takes the window's one scale.
        const auto scale = (float) c.width / 401.0f;
        auto* comp = child<juce::Slider> ("compSlider");
        ASSERT_NE (comp, nullptr);
        // The bounds stay at the base-frame position at every size; only the transform changes.
        EXPECT_EQ (comp->getBounds(), juce::Rectangle<int> (122, 379, 187, 62));
        EXPECT_EQ (comp->getTransform(), juce::AffineTransform::scale (scale));

        // Closing is what writes the setting that the check below reads.
        closeEditor();
        EXPECT_EQ (frameworkComplaints (capture.stop()), "");

        // The editor stores the scale it showed (its width over 401, in single precision) when it goes.
        const auto stored = storedSizeRatio();
        ASSERT_TRUE (stored.has_value());
        // For the 1.5 case the stored value is 601 / 401 in single precision, not 1.5.
        EXPECT_EQ (asFloat (stored->getDoubleValue()), scale);
    }
}

TEST_F (EditorWindow, RemembersTheScaleOfTheLastWindowFromOneOpeningToTheNext)
{
    // 401 x 0.75 truncates to 300, and 300/401 in single precision lies just below 0.75, so the
    // window settles at 299 wide within two openings and then stays.
    const std::pair<int, int> expected[] = { { 300, 640 }, { 299, 638 }, { 299, 636 }, { 299, 636 } };

    for (const auto& [width, height] : expected)
    {
        // Each opening reads the ratio written when the previous window closed, so the rounding
        // adds up from one opening to the next until it stops changing.
        auto& window = openEditor();
        EXPECT_EQ (window.getWidth(), width);
        EXPECT_EQ (window.getHeight(), height);
        closeEditor();
    }
}

TEST_F (EditorWindow, StoresTheNewScaleWhenResizedAndWritesItWhenItGoes)
{
    auto& window = openEditor();
    // The constrainer keeps the 401 : 854 shape and limits the window to between 133 x 284 and 802
    // x 1708.
    EXPECT_DOUBLE_EQ (window.getConstrainer()->getFixedAspectRatio(), 401.0 / 854.0);
    EXPECT_EQ (window.getConstrainer()->getMinimumWidth(), 133);
    EXPECT_EQ (window.getConstrainer()->getMinimumHeight(), 284);
    EXPECT_EQ (window.getConstrainer()->getMaximumWidth(), 802);
    EXPECT_EQ (window.getConstrainer()->getMaximumHeight(), 1708);
    EXPECT_TRUE (window.isResizable());

    // The scale comes from the width alone.
    window.setSize (802, 1000);
    // A width of 802 gives a scale of 802 / 401 = 2, whatever the height.
    EXPECT_EQ (child<juce::Slider> ("gainSlider")->getTransform(), juce::AffineTransform::scale (2.0f));

    // Saving waits 3 s after the last change, or until the window goes.
    closeEditor();
    const auto stored = storedSizeRatio();
    ASSERT_TRUE (stored.has_value());
    // 802 / 401 is exactly 2, so the comparison can be exact.
    EXPECT_EQ (stored->getDoubleValue(), 2.0);

    // The next window opens at the scale stored when this one closed.
    EXPECT_EQ (openEditor().getWidth(), 802);
}

TEST_F (EditorWindow, DoesNotStoreTheFrameworksResizeOfTheEmptyWindow)
{
    // Setting the size limits resizes the empty window to the smallest size before the real size is
    // set; that must not reach the settings, or a half-built editor would remember 133/401.
    writeSizeRatio ("1.5");
    openEditor();
    closeEditor();
    // The stored value is 601 / 401 from the real size, not 133 / 401 from the window at its
    // smallest size.
    ASSERT_TRUE (storedSizeRatio().has_value());
    EXPECT_EQ (asFloat (storedSizeRatio()->getDoubleValue()), 601.0f / 401.0f);
}

//==============================================================================
TEST_F (EditorWindow, LaysOutEveryChildInTheBaseFrameInItsStackingOrder)
{
    auto& window = openEditor();

    // Finds the index-th two-value slider in child order; found++ compares the old count before
    // adding one.
    const auto twoValue = [&window] (int index) -> juce::Component*
    {
        int found = 0;
        for (auto* c : window.getChildren())
            if (dynamic_cast<DoubleParameterSlider*> (c) != nullptr && found++ == index)
                return c;
        return nullptr;
    };
    // The pointer argument is used only for its type; it is always passed as nullptr.
    const auto firstOfType = [&window] (auto* typeTag) -> juce::Component*
    {
        using Type = std::remove_pointer_t<decltype (typeTag)>;
        for (auto* c : window.getChildren())
            if (dynamic_cast<Type*> (c) != nullptr)
                return c;
        return nullptr;
    };

    juce::ComboBox* presetBox = nullptr;
    juce::ComboBox* divisionBox = nullptr;
    // The division box is the one with nine items and "1/4" in place 3; any other combo box is
    // taken as the preset box.
    for (auto* c : window.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (c))
            (box->getNumItems() == 9 && box->getItemText (3) == "1/4" ? divisionBox : presetBox) = box;

    struct Placed
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    // In the order in which they lie on top of each other, lowest first.
    const Placed expected[] = {
        { firstOfType ((GuipluginAudioProcessorEditor::DynamicDisplay*) nullptr), { 58, 87, 187, 89 } },
        { child ("syncRateKnob"), { 86, 435, 209, 209 } },
        { child ("compSlider"), { 122, 379, 187, 62 } },
        { child ("gainSlider"), { 50, 598, 102, 94 } },
        { child ("rateKnob"), { 86, 430, 209, 209 } },
        { child ("depthKnob"), { 50, 465, 102, 94 } },
        { child ("attackBiasKnob"), { 27, 205, 117, 98 } },
        { child ("releaseBiasKnob"), { 176, 205, 117, 98 } },
        { divisionBox, { 285, 136, 100, 33 } },
        { firstOfType ((MeterComponent*) nullptr), { 297, 50, 270, 80 } },
        { presetBox, { 40, 33, 150, 20 } },
        { child ("Save Button"), { 281, 36, 16, 32 } },
        { child ("Delete Button"), { 306, 36, 16, 32 } },
        { child ("Previous Preset Button"), { 224, 36, 16, 32 } },
        { child ("Next Preset Button"), { 246, 36, 16, 32 } },
        { child ("poweR Button"), { 150, 762, 37, 34 } },
        { child ("comp Button"), { 64, 380, 60, 54 } },
        { twoValue (0), { 15, 287, 166, 62 } },
        { twoValue (1), { 165, 287, 166, 62 } },
        { firstOfType ((DoubleParameterSliderv*) nullptr), { 325, 210, 58, 221 } },
    };

    // The expected list is in stacking order, so each component's child index must be greater than
    // the one before it.
    int previousIndex = -1;
    for (const auto& placed : expected)
    {
        ASSERT_NE (placed.component, nullptr) << placed.bounds.toString();
        SCOPED_TRACE (placed.component->getName() + " " + placed.bounds.toString());
        EXPECT_EQ (placed.component->getBounds(), placed.bounds);
        // With no settings file the window opens 300 wide, so every child is scaled by 300 / 401.
        EXPECT_EQ (placed.component->getTransform(), juce::AffineTransform::scale (300.0f / 401.0f));
        const auto index = window.getIndexOfChildComponent (placed.component);
        EXPECT_GT (index, previousIndex);
        previousIndex = index;
    }

    // The corner handle stays above every control.
    auto* corner = window.getChildComponent (window.getNumChildComponents() - 1);
    // The last child lies on top, so the resize corner stays clickable over every control.
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (corner), nullptr);
}

struct KnobCase
{
    const char* name;
    juce::Slider::SliderStyle style;
    bool pointingHand;
    int dragSensitivity;
};

TEST_F (EditorWindow, SetsUpEachKnobsStyleCursorAndDragSensitivity)
{
    const KnobCase cases[] = {
        { "syncRateKnob", juce::Slider::RotaryVerticalDrag, true, 250 },
        { "compSlider", juce::Slider::RotaryHorizontalDrag, true, 250 },
        { "gainSlider", juce::Slider::RotaryVerticalDrag, true, 120 },
        { "rateKnob", juce::Slider::RotaryVerticalDrag, false, 250 },
        { "depthKnob", juce::Slider::RotaryVerticalDrag, true, 120 },
        { "attackBiasKnob", juce::Slider::RotaryVerticalDrag, true, 120 },
        { "releaseBiasKnob", juce::Slider::RotaryVerticalDrag, true, 120 },
    };

    // The knobs are looked up by component name in the open window.
    openEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* knob = child<juce::Slider> (c.name);
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getSliderStyle(), c.style);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        // The rate knob alone keeps the default cursor.
        EXPECT_EQ (knob->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), c.pointingHand);
        // Drag sensitivity is given in pixels: the larger knobs use 250 and the smaller ones 120.
        EXPECT_EQ (knob->getMouseDragSensitivity(), c.dragSensitivity);
        EXPECT_TRUE (knob->isDoubleClickReturnEnabled());
    }

    // A double click returns a knob to its parameter's default; the gain's text carries its unit.
    EXPECT_DOUBLE_EQ (child<juce::Slider> ("gainSlider")->getDoubleClickReturnValue(), 0.0);
    // Double-clicking sets the rate knob to 5 and the gain to 0, the defaults checked here.
    EXPECT_DOUBLE_EQ (child<juce::Slider> ("rateKnob")->getDoubleClickReturnValue(), 5.0);
    EXPECT_TRUE (child<juce::Slider> ("gainSlider")->getTextFromValue (-6.0).endsWith (" dB"));
    // Of the two, only the gain adds its unit to the text.
    EXPECT_FALSE (child<juce::Slider> ("rateKnob")->getTextFromValue (5.0).endsWith (" Hz"));
}

//==============================================================================
struct WiringCase
{
    const char* component;
    const char* parameter;
    // Set through setParameter with a whole gesture, as a host would.
    float hostValue;    // in the parameter's units
    // A value different from hostValue, so the second check sees a real change.
    double controlValue; // what the user turns the control to
};

TEST_F (EditorWindow, WiresEveryKnobToItsParameterBothWays)
{
    const WiringCase cases[] = {
        { "syncRateKnob", "FlushRateSync", 2.0f, 6.0 },
        { "compSlider", "FlushComp", 20.0f, 40.0 },
        { "rateKnob", "FlushRate", 3.0f, 10.0 },
        { "depthKnob", "FlushDepth", 0.25f, 0.75 },
        { "gainSlider", "FlushGain", -6.0f, 3.0 },
        { "attackBiasKnob", "FlushAtackBias", 0.2f, 0.8 },
        { "releaseBiasKnob", "FlushReleaseBias", 0.3f, 0.7 },
    };

    auto& processor = getProcessor();
    openEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.component);
        auto* knob = child<juce::Slider> (c.component);
        // The ranged interface is needed to read the parameter's normalisable range.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getValueTreeState().getParameter (c.parameter));
        ASSERT_NE (knob, nullptr);
        ASSERT_NE (parameter, nullptr);

        // Host to control: the control takes the parameter's range and value.
        setParameter (processor, c.parameter, c.hostValue);
        // The knob shows the stored value of the parameter.
        EXPECT_NEAR (knob->getValue(), parameterValue (processor, c.parameter), 1e-4);
        EXPECT_NEAR (knob->getMinimum(), parameter->getNormalisableRange().start, 1e-6);
        EXPECT_NEAR (knob->getMaximum(), parameter->getNormalisableRange().end, 1e-6);

        // Control to host.
        knob->setValue (c.controlValue, juce::sendNotificationSync);
        // Turning the knob writes the parameter, in its own units.
        EXPECT_NEAR (parameterValue (processor, c.parameter), c.controlValue, 1e-4);
    }
}

TEST_F (EditorWindow, WiresTheButtonsTheDivisionBoxAndTheTwoValueSlidersBothWays)
{
    auto& processor = getProcessor();
    auto& window = openEditor();

    // A click on a toggle flips it and writes its parameter as one complete gesture.
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Only the indices of begun and ended gestures are recorded; value changes are ignored.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.add (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.add (index); }
        juce::Array<int> begun, ended;
    } gestures;
    processor.addListener (&gestures);

    for (const auto& [name, id] : { std::pair { "poweR Button", "FlushOn" }, std::pair { "comp Button", "CompOn" } })
    {
        SCOPED_TRACE (name);
        auto* button = child<juce::Button> (name);
        ASSERT_NE (button, nullptr);
        const auto index = processor.getValueTreeState().getParameter (id)->getParameterIndex();

        // Host changes in both directions move the toggle, so it starts the click from off.
        setParameter (processor, id, 1.0f);
        EXPECT_TRUE (button->getToggleState());
        setParameter (processor, id, 0.0f);
        EXPECT_FALSE (button->getToggleState());

        // The setParameter calls above also opened and closed gestures, so the lists are emptied
        // before the click.
        gestures.begun.clear();
        gestures.ended.clear();
        // The click is handled through the message loop, so the test waits for the parameter
        // instead of checking at once.
        button->triggerClick();
        // id is copied into the lambda because a structured binding cannot be captured directly
        // before C++20.
        ASSERT_TRUE (runUntil ([&, id = id] { return parameterValue (processor, id) == 1.0f; }));
        EXPECT_TRUE (button->getToggleState());
        // Exactly one gesture, begun and ended, for the button's own parameter.
        EXPECT_EQ (gestures.begun, juce::Array<int> { index });
        EXPECT_EQ (gestures.ended, juce::Array<int> { index });
    }
    processor.removeListener (&gestures);

    // The division box: item IDs 1 to 9 are the nine divisions.
    juce::ComboBox* divisionBox = nullptr;
    for (auto* c : window.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (c); box != nullptr && box->getNumItems() == 9)
            divisionBox = box;
    ASSERT_NE (divisionBox, nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (divisionBox->getItemText (i), rateDivisions[i]);

    // Item IDs are one more than the parameter's value: value 1 selects "1/16", and ID 7 stores 6.
    setParameter (processor, "TimeRateSync", 1.0f);
    EXPECT_EQ (divisionBox->getText(), "1/16");
    divisionBox->setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (parameterValue (processor, "TimeRateSync"), 6.0f);

    // The two-value sliders.
    juce::Array<juce::Slider*> twoValue;
    for (auto* c : window.getChildren())
        if (dynamic_cast<DoubleParameterSlider*> (c) != nullptr || dynamic_cast<DoubleParameterSliderv*> (c) != nullptr)
            twoValue.add (dynamic_cast<juce::Slider*> (c));
    // Three two-value sliders in child order, matching the order of the pairs below.
    ASSERT_EQ (twoValue.size(), 3);

    const std::tuple<const char*, const char*, float, float> pairs[] = {
        { "FlushAtackAngleStart", "FlushAtackAngleEnd", 0.2f, 0.6f },
        { "FlushReleaseAngleStart", "FlushReleaseAngleEnd", 0.3f, 0.9f },
        { "LowMidCrossoverFreq", "MidHighCrossoverFreq", 200.0f, 5000.0f },
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto& [minID, maxID, low, high] = pairs[i];
        SCOPED_TRACE (minID);
        auto* slider = twoValue[i];
        setParameter (processor, minID, low);
        setParameter (processor, maxID, high);
        // The tolerance grows with the pair's scale: 5 Hz for the crossover pair and 0.0006 or
        // 0.0009 for the angle pairs.
        EXPECT_NEAR (slider->getMinValue(), low, 1e-3 * high);
        EXPECT_NEAR (slider->getMaxValue(), high, 1e-3 * high);

        // The new values lie inside the old ones, for example 300 and 4500 Hz for the crossovers,
        // so neither thumb pushes the other.
        slider->setMinAndMaxValues (low * 1.5, high * 0.9, juce::sendNotificationSync);
        EXPECT_NEAR (parameterValue (processor, minID), low * 1.5, 1e-3 * high);
        EXPECT_NEAR (parameterValue (processor, maxID), high * 0.9, 1e-3 * high);
        EXPECT_EQ (slider->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    // The crossover slider shows whole hertz; the angle sliders one decimal.
    EXPECT_EQ (twoValue[2]->getTextFromValue (1234.4), "1234 Hz");
    // 0.26 is shown rounded to one decimal place.
    EXPECT_EQ (twoValue[0]->getTextFromValue (0.26), "0.3");
}

//==============================================================================
TEST_F (EditorWindow, ShowsTheRateKnobThatFlushSyncOnSelects)
{
    auto& processor = getProcessor();
    // FlushSyncOn is 1 by default, so the synced rate knob is shown first.
    ASSERT_EQ (parameterValue (processor, "FlushSyncOn"), 1.0f);
    openEditor();
    auto* rate = child ("rateKnob");
    auto* syncRate = child ("syncRateKnob");

    EXPECT_FALSE (rate->isVisible());
    EXPECT_TRUE (syncRate->isVisible());

    // On the message thread (a preset load) the swap happens at once.
    setParameter (processor, "FlushSyncOn", 0.0f);
    EXPECT_TRUE (rate->isVisible());
    EXPECT_FALSE (syncRate->isVisible());
    setParameter (processor, "FlushSyncOn", 1.0f);
    EXPECT_FALSE (rate->isVisible());
    EXPECT_TRUE (syncRate->isVisible());
}

TEST_F (EditorWindow, SwapsTheRateKnobsOnTheMessageThreadWhenAnotherThreadChangesFlushSyncOn)
{
    auto& processor = getProcessor();
    StderrCapture capture;
    openEditor();
    auto* rate = child ("rateKnob");
    auto* syncRate = child ("syncRateKnob");

    // The thread is joined before the checks, so the parameter has already changed when they run.
    std::thread host ([&] { setParameter (processor, "FlushSyncOn", 0.0f); });
    host.join();

    // Nothing was shown or hidden on the host's thread...
    EXPECT_FALSE (rate->isVisible());
    // ...the message thread makes the swap.
    EXPECT_TRUE (runUntil ([&] { return rate->isVisible() && ! syncRate->isVisible(); }));

    // A burst of changes from another thread ends with the latest value shown.
    std::thread automation ([&]
    {
        // The last value set is 999 % 2 = 1, so the synced knob must be the one shown at the end.
        for (int i = 0; i < 1000; ++i)
            setParameter (processor, "FlushSyncOn", (float) (i % 2));
    });
    automation.join();
    EXPECT_TRUE (runUntil ([&] { return ! rate->isVisible() && syncRate->isVisible(); }));
    // Pumping 50 ms more lets any swap still queued run, to show that none of them flips the knobs
    // back.
    pumpMessages (50);
    EXPECT_FALSE (rate->isVisible());
    EXPECT_TRUE (syncRate->isVisible());

    closeEditor();
    EXPECT_EQ (frameworkComplaints (capture.stop()), "");
}

TEST_F (EditorWindow, DropsAChangeOfFlushSyncOnStillOnItsWayWhenTheEditorGoes)
{
    // The change is on its way to the message thread when the editor goes; it must not reach the
    // deleted knobs (AddressSanitizer builds catch it if it does), and the next editor shows it.
    auto& processor = getProcessor();
    StderrCapture capture;
    openEditor();
    // The change is made and the editor closed before the message loop has had a chance to run.
    std::thread host ([&] { setParameter (processor, "FlushSyncOn", 0.0f); });
    host.join();
    closeEditor();
    // Runs whatever was still queued, now with no editor left.
    pumpMessages (50);

    // The new editor takes the current value, 0, when it is built, so the free rate knob is shown.
    openEditor();
    EXPECT_TRUE (child ("rateKnob")->isVisible());
    EXPECT_FALSE (child ("syncRateKnob")->isVisible());
    closeEditor();
    EXPECT_EQ (frameworkComplaints (capture.stop()), "");
}

//==============================================================================
TEST_F (EditorWindow, DrawsTheBackgroundAndTheRunningCurve)
{
    // A ratio of 1 opens the window at the 401 x 854 base size, so pixels map one to one.
    writeSizeRatio ("1");
    auto& window = openEditor();
    const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (picture.getWidth(), 401);
    ASSERT_EQ (picture.getHeight(), 854);

    // The background fills the window, and a fresh history draws a white line at the display's top.
    for (const auto& corner : { juce::Point<int> (2, 2), juce::Point<int> (398, 2), juce::Point<int> (2, 851) })
        EXPECT_EQ (picture.getPixelAt (corner.x, corner.y).getAlpha(), 255) << corner.toString();

    // At 24 Hz a tick comes about every 41 ms, so 150 ms gives the display more than one tick.
    pumpMessages (150); // the display's first tick reads the fresh history
    const auto picture2 = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    // The display starts at y = 87; at full gain its line lies at its top, so row 88 should be
    // white over most of the columns from 60 to 239.
    int whiteAtTop = 0;
    for (int x = 60; x < 240; ++x)
        if (picture2.getPixelAt (x, 88).getBrightness() > 0.95f)
            ++whiteAtTop;
    EXPECT_GT (whiteAtTop, 150);
}

TEST_F (EditorWindow, TheCurveAndTheMeterFollowTheRunningAudio)
{
    auto& processor = getProcessor();
    // Full depth is set before the audio starts, so the pumping dips the gain clearly.
    setParameter (processor, "FlushDepth", 1.0f);
    AudioThread audio (processor);
    auto& window = openEditor();

    GuipluginAudioProcessorEditor::DynamicDisplay* display = nullptr;
    MeterComponent* meter = nullptr;
    for (auto* c : window.getChildren())
    {
        if (auto* d = dynamic_cast<GuipluginAudioProcessorEditor::DynamicDisplay*> (c))
            display = d;
        if (auto* m = dynamic_cast<MeterComponent*> (c))
            meter = m;
    }
    ASSERT_NE (display, nullptr);
    ASSERT_NE (meter, nullptr);
    EXPECT_TRUE (display->isTimerRunning());
    // Both meter strips run their own timers, like the display.
    EXPECT_TRUE (meter->getLeftStrip().isTimerRunning());
    EXPECT_TRUE (meter->getRightStrip().isTimerRunning());

    // The pump dips the gain, so once its values have come through the display's columns are no
    // longer all at full gain.
    const auto dipped = [display]
    {
        for (auto value : display->getColumnValues())
            if (value < 0.9f)
                return true;
        return false;
    };
    // Up to 10 s for the processed values to pass through the history into the columns.
    EXPECT_TRUE (runUntil (dipped, 10000));
    // The meter has seen signal from the noise.
    EXPECT_GT (processor.meterLevels.levelLeft.load(), 0.0f);
}

//==============================================================================
// Run in a child process by the test after it, which reads the framework's leak report.
TEST_F (EditorWindow, DISABLED_OpensAndClosesTwentyTimesWhileTheAudioRuns)
{
    auto& processor = getProcessor();
    AudioThread audio (processor);

    for (int i = 0; i < 20; ++i)
    {
        auto& window = openEditor();
        // Put on the desktop with a title bar, so each opening creates and removes a real window
        // while the audio thread runs.
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        pumpMessages (60);
        closeEditor();
    }

    // More than 20 blocks show that the audio kept running through all twenty openings.
    EXPECT_GT (audio.blocksRendered(), 20);
    // After the last close the processor holds no editor.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (EditorLifecycle, OpeningAndClosingTwentyTimesWhileTheAudioRunsLeaksNothingAndAssertsNothing)
{
    // Runs the disabled test in a fresh process, since the leak report appears only when that
    // process ends.
    const auto run = runInChildProcess ("EditorWindow.DISABLED_OpensAndClosesTwentyTimesWhileTheAudioRuns");
    EXPECT_TRUE (run.passed) << run.output;
    // A passing exit code is not enough: any assertion or leak line in the child's output fails
    // the test.
    EXPECT_EQ (frameworkComplaints (run.output), "") << run.output;
}
