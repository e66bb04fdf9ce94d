// The window on screen, driven with the pointer as a user drives it: presses, drags and releases are
// made by the X server (XTest) on a server of this test run's own, and travel the whole way through
// the framework's event handling to the controls.
#include "EditorTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef Status
#undef None
#undef Bool

#include <cmath>
#include <map>

using namespace vorn2::test;

namespace
{
/** The X server's pointer, moved and pressed through XTest. Every step lets the message loop deliver
    what it caused before the next one. */
class Pointer
{
public:
    Pointer() : display (XOpenDisplay (nullptr)) {}

    ~Pointer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isReady() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    void moveTo (juce::Point<int> p)
    {
        XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
        settle();
    }

    void press()
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        settle();
    }

    void release()
    {
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        settle();
    }

    /** Moves by (dx, dy) in steps of at most 4 pixels, as a hand does. */
    void dragBy (juce::Point<int> from, int dx, int dy)
    {
        const auto steps = juce::jmax (1, (std::abs (dx) + std::abs (dy) + 3) / 4);
        for (int i = 1; i <= steps; ++i)
            moveTo (from + juce::Point<int> (dx * i / steps, dy * i / steps));
    }

    void click (juce::Point<int> p)
    {
        moveTo (p);
        press();
        release();
    }

private:
    void settle()
    {
        XSync (display, False);
        pumpMessages (25);
    }

    ::Display* display = nullptr;
};

/** Gestures and values that reach the host, per parameter index. */
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }

    void clear()
    {
        changes.clear();
        begun.clear();
        ended.clear();
    }

    std::map<int, int> changes, begun, ended;
};

enum class Thumb { min, max };

const char* const pairIDs[3][2] = {
    { "FlushAtackAngleStart", "FlushAtackAngleEnd" },
    { "FlushReleaseAngleStart", "FlushReleaseAngleEnd" },
    { "LowMidCrossoverFreq", "MidHighCrossoverFreq" },
};

class WindowUnderThePointer : public EditorTestBase
{
protected:
    void SetUp() override
    {
        EditorTestBase::SetUp();
        ASSERT_TRUE (pointer.isReady()) << "no X server with XTest";
    }

    void TearDown() override
    {
        if (recording)
            getProcessor().removeListener (&host);
        EditorTestBase::TearDown();
    }

    /** Opens the window on the desktop at the given remembered scale and waits until it shows. */
    GuipluginAudioProcessorEditor& openOnScreen (const juce::String& scale = "0.75")
    {
        writeSizeRatio (scale);
        auto& window = openEditor();
        window.setTopLeftPosition (20, 20);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (false);
        EXPECT_TRUE (runUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }));
        pumpMessages (300);
        getProcessor().addListener (&host);
        recording = true;
        return window;
    }

    juce::Slider& twoValueSlider (int index)
    {
        int found = 0;
        for (auto* c : editor->getChildren())
            if (dynamic_cast<DoubleParameterSlider*> (c) != nullptr || dynamic_cast<DoubleParameterSliderv*> (c) != nullptr)
                if (found++ == index)
                    return *dynamic_cast<juce::Slider*> (c);
        throw std::runtime_error ("no such slider");
    }

    static bool isVertical (const juce::Slider& slider) { return slider.getSliderStyle() == juce::Slider::TwoValueVertical; }

    /** Where a thumb's value lies along its slider, in the slider's own pixels. */
    static float thumbPosition (juce::Slider& slider, Thumb thumb)
    {
        return slider.getPositionOfValue (thumb == Thumb::max ? slider.getMaxValue() : slider.getMinValue());
    }

    /** The middle of the drawn thumb, in the slider's own pixels: the vertical thumbs hang below
        their value's position, the horizontal max thumb reaches further right than left. */
    static juce::Point<float> thumbCentre (juce::Slider& slider, Thumb thumb)
    {
        const auto position = thumbPosition (slider, thumb);
        const auto w = (float) slider.getWidth(), h = (float) slider.getHeight();
        if (isVertical (slider))
            return { w * 0.5f, position + w * 0.5f };
        return { thumb == Thumb::max ? position + 0.1f * h : position, 1.0f + 0.5f * h };
    }

    juce::Point<int> onScreen (juce::Component& c, juce::Point<float> local) const
    {
        return c.localPointToGlobal (local).roundToInt();
    }

    int indexOf (const char* id) { return getProcessor().getValueTreeState().getParameter (id)->getParameterIndex(); }

    Pointer pointer;
    HostRecorder host;
    bool recording = false;
};

struct PressCase
{
    const char* what;
    int slider; // 0 attack, 1 release, 2 crossover
    Thumb thumb;
    float minValue, maxValue;
    juce::Point<float> offCentre; // where on the thumb the press lands, from its middle
};
} // namespace

//==============================================================================
TEST_F (WindowUnderThePointer, APressOnAThumbWithoutMovingChangesNothing)
{
    const PressCase cases[] = {
        { "crossover max thumb at 20 kHz, its middle", 2, Thumb::max, 20.0f, 20000.0f, {} },
        { "crossover min thumb at 20 Hz, its middle", 2, Thumb::min, 20.0f, 20000.0f, {} },
        { "crossover max thumb in mid travel, near its lower edge", 2, Thumb::max, 200.0f, 4000.0f, { 0.0f, 20.0f } },
        { "crossover min thumb in mid travel, near its upper edge", 2, Thumb::min, 200.0f, 4000.0f, { 0.0f, -20.0f } },
        { "attack max thumb at its end, its middle", 0, Thumb::max, 0.0f, 1.0f, {} },
        { "attack min thumb, right of its middle", 0, Thumb::min, 0.2f, 0.9f, { 14.0f, 0.0f } },
        { "release max thumb, left of its middle", 1, Thumb::max, 0.1f, 0.7f, { -12.0f, 0.0f } },
        { "both release thumbs together: the max thumb on top", 1, Thumb::max, 0.5f, 0.5f, { 3.0f, 0.0f } },
    };

    auto& processor = getProcessor();
    openOnScreen();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto* minID = pairIDs[c.slider][0];
        const auto* maxID = pairIDs[c.slider][1];
        setParameter (processor, maxID, c.maxValue);
        setParameter (processor, minID, c.minValue);
        pumpMessages (50);
        host.clear();

        auto& slider = twoValueSlider (c.slider);
        const auto before = std::pair (parameterValue (processor, minID), parameterValue (processor, maxID));
        const auto thumbsBefore = std::pair (slider.getMinValue(), slider.getMaxValue());

        pointer.moveTo (onScreen (slider, thumbCentre (slider, c.thumb) + c.offCentre));
        pointer.press();
        pumpMessages (100);
        pointer.release();
        pumpMessages (450); // past the double-click time before the next press

        EXPECT_EQ (parameterValue (processor, minID), before.first);
        EXPECT_EQ (parameterValue (processor, maxID), before.second);
        EXPECT_EQ (slider.getMinValue(), thumbsBefore.first);
        EXPECT_EQ (slider.getMaxValue(), thumbsBefore.second);
        EXPECT_TRUE (host.begun.empty() && host.changes.empty()) << "something reached the host";
    }
}

struct DragCase
{
    const char* what;
    int slider;
    Thumb thumb;
    float minValue, maxValue;
    juce::Point<float> offCentre;
    int dx, dy; // screen pixels
};

TEST_F (WindowUnderThePointer, ADragMovesTheThumbByThePointersMovementFromWhereItTookHold)
{
    const DragCase cases[] = {
        { "crossover max thumb from 20 kHz down", 2, Thumb::max, 20.0f, 20000.0f, { 5.0f, 12.0f }, 0, 40 },
        { "crossover min thumb from 20 Hz up", 2, Thumb::min, 20.0f, 20000.0f, { -8.0f, -15.0f }, 0, -30 },
        { "attack max thumb left", 0, Thumb::max, 0.0f, 1.0f, { 10.0f, 0.0f }, -30, 0 },
        { "release min thumb right", 1, Thumb::min, 0.0f, 1.0f, { -9.0f, 4.0f }, 25, 0 },
    };

    auto& processor = getProcessor();
    auto& window = openOnScreen();
    const auto scale = (float) window.getWidth() / 401.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto* minID = pairIDs[c.slider][0];
        const auto* maxID = pairIDs[c.slider][1];
        const auto* movedID = c.thumb == Thumb::max ? maxID : minID;
        const auto* otherID = c.thumb == Thumb::max ? minID : maxID;
        setParameter (processor, maxID, c.maxValue);
        setParameter (processor, minID, c.minValue);
        pumpMessages (50);
        host.clear();

        auto& slider = twoValueSlider (c.slider);
        const auto positionBefore = thumbPosition (slider, c.thumb);
        const auto otherBefore = parameterValue (processor, otherID);
        const auto start = onScreen (slider, thumbCentre (slider, c.thumb) + c.offCentre);

        pointer.moveTo (start);
        pointer.press();
        pointer.dragBy (start, c.dx, c.dy);
        pumpMessages (50);
        pointer.release();
        pumpMessages (450);

        // The thumb moved as far as the pointer did (in the slider's own pixels), within the
        // parameter's step and the rounding of screen pixels.
        const auto moved = thumbPosition (slider, c.thumb) - positionBefore;
        const auto expected = (float) (isVertical (slider) ? c.dy : c.dx) / scale;
        EXPECT_NEAR (moved, expected, 2.0f);

        // The moved thumb's parameter followed it in complete gestures; the other one heard nothing.
        const auto moving = indexOf (movedID);
        EXPECT_GT (host.begun[moving], 0);
        EXPECT_EQ (host.begun[moving], host.ended[moving]);
        EXPECT_EQ (host.begun.count (indexOf (otherID)), 0u);
        EXPECT_EQ (parameterValue (processor, otherID), otherBefore);
        const auto valueShown = c.thumb == Thumb::max ? slider.getMaxValue() : slider.getMinValue();
        EXPECT_NEAR (parameterValue (processor, movedID), valueShown, 1e-3 * std::abs (valueShown) + 1e-6);
    }
}

TEST_F (WindowUnderThePointer, AClickOnTheTrackAwayFromTheThumbsMovesTheNearerThumbThere)
{
    auto& processor = getProcessor();
    openOnScreen();
    auto& crossover = twoValueSlider (2);
    ASSERT_EQ (parameterValue (processor, "MidHighCrossoverFreq"), 20000.0f);

    // Between the thumbs, just below the max thumb at the top (it covers 0 to 58), nearer its value
    // position (0) than the min thumb's (163).
    const auto target = onScreen (crossover, { 29.0f, 64.0f });
    pointer.click (target);
    pumpMessages (100);

    const auto clickedAt = crossover.getLocalPoint (nullptr, target.toFloat()).y;
    EXPECT_NEAR (thumbPosition (crossover, Thumb::max), clickedAt, 1.5f);
    EXPECT_LT (parameterValue (processor, "MidHighCrossoverFreq"), 20000.0f);
    EXPECT_EQ (parameterValue (processor, "LowMidCrossoverFreq"), 20.0f);
    const auto index = indexOf ("MidHighCrossoverFreq");
    EXPECT_EQ (host.begun[index], 1);
    EXPECT_EQ (host.ended[index], 1);
}

//==============================================================================
TEST_F (WindowUnderThePointer, AKnobsValueBubbleTakesTheWindowsScale)
{
    for (const auto* scale : { "0.75", "2" })
    {
        SCOPED_TRACE (scale);
        auto& window = openOnScreen (scale);
        const auto windowScale = (float) window.getWidth() / 401.0f;
        auto* depth = child<juce::Slider> ("depthKnob");
        ASSERT_NE (depth, nullptr);

        pointer.moveTo (onScreen (*depth, depth->getLocalBounds().toFloat().getCentre()));
        pointer.press();
        ASSERT_TRUE (runUntil ([depth] { return depth->getCurrentPopupDisplay() != nullptr; }));
        auto* bubble = depth->getCurrentPopupDisplay();

        const auto onScreenBounds = bubble->getScreenBounds();
        EXPECT_NEAR ((float) onScreenBounds.getHeight(), (float) bubble->getHeight() * windowScale, 2.0f);
        EXPECT_NEAR ((float) onScreenBounds.getWidth(), (float) bubble->getWidth() * windowScale, 2.0f);
        EXPECT_TRUE (window.getScreenBounds().contains (onScreenBounds));

        pointer.release();
        pumpMessages (300);
        closeEditor();
        getProcessor().removeListener (&host);
        recording = false;
    }
}

//==============================================================================
TEST_F (WindowUnderThePointer, ThePresetBarFollowsPresetsThatCameFromOutside)
{
    const auto writePreset = [this] (const juce::String& name, float depth)
    {
        juce::XmlElement root ("Vorn2");
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "FlushDepth");
        param->setAttribute ("value", depth);
        ASSERT_TRUE (presetFolder.getChildFile (name + ".preset").replaceWithText (root.toString()));
    };

    getProcessor(); // makes the preset folder
    writePreset ("Beta", 0.2f);
    openOnScreen();
    juce::ComboBox* box = nullptr;
    for (auto* c : editor->getChildren())
        if (auto* b = dynamic_cast<juce::ComboBox*> (c); b != nullptr && b->getY() == 33)
            box = b;
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getNumItems(), 1);

    // Another instance saves two presets; the menu opened with the pointer lists them.
    writePreset ("Ab", 0.4f);
    writePreset ("Alpha", 0.6f);
    pointer.click (onScreen (*box, box->getLocalBounds().toFloat().getCentre()));
    EXPECT_TRUE (runUntil ([box] { return box->getNumItems() == 3; }, 2000));
    EXPECT_EQ (box->getItemText (0), "Ab");
    pumpMessages (200);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu came up";
    pumpMessages (450);

    // One more from outside, then the next button: the box names what was loaded.
    writePreset ("Aa", 0.8f);
    auto* next = child ("Next Preset Button");
    ASSERT_NE (next, nullptr);
    pointer.click (onScreen (*next, { 8.0f, 8.0f }));
    pumpMessages (100);
    EXPECT_EQ (getProcessor().presetManager->getCurrentPreset(), "Aa");
    EXPECT_EQ (box->getText(), "Aa");
    EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), 0.8f);
}
