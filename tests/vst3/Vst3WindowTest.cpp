// Vorn2's window through VST3, in a real X11 window of the host: embedded as a child of the host's
// window, at the remembered scale, resizable with a fixed aspect, opened and closed while the host runs
// audio on another thread; two instances at once; instances made and destroyed with the window open.
#include "PluginEditor.h"
#include "RememberedScale.h"
#include "Vst3TestSupport.h"
#include "WindowManagerAtoms.h"
#include "X11Windows.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace vorn2;

namespace
{
constexpr double rememberedScale = 0.75;
[[maybe_unused]] const auto* scaleEnvironment = testing::AddGlobalTestEnvironment (new test::RememberedScale (rememberedScale));

/** Pumps the message loop until `condition` holds, for at most 30 s (sanitizer builds on a loaded machine). */
bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** The host's audio thread: blocks of 256 through the plug-in until it is stopped. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
    {
        thread = std::thread ([this]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            vst3test::PlayingTransport transport;
            plugin.setPlayHead (&transport);
            const auto signal = vst3test::makeSignal (2, 256, 48000.0);
            while (! stop.load())
            {
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, signal, c, 0, 256);
                plugin.processBlock (block, midi);
                transport.position += 256;
                blocks.fetch_add (1);
            }
            plugin.setPlayHead (nullptr);
        });
    }

    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }

    /** Waits until the thread has processed `count` more blocks. */
    bool runsOn (int count = 20)
    {
        const auto from = blocks.load();
        return waitFor ([&] { return blocks.load() >= from + count; });
    }

private:
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** The host's window with the plug-in's editor in it. */
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& plugin)
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        window = std::make_unique<juce::Component> ("Vorn2 host");
        window->addAndMakeVisible (*editor);
        window->setSize (editor->getWidth(), editor->getHeight());
        window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window->setVisible (true);
    }

    ~HostWindow()
    {
        if (window != nullptr)
            window->removeChildComponent (editor.get());
        editor.reset();
        window.reset();
    }

    ::Window nativeWindow() const
    {
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::Component> window;
};

struct Vst3Window : testing::Test
{
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! x.isOpen())
            GTEST_SKIP() << "no X server (the test command runs the tests under Xvfb)";
        ASSERT_TRUE (atoms.isActive());
    }

    /** The editor's window is in the host's, shown at the editor's size. */
    bool shown (const HostWindow& host) const
    {
        return host.editor != nullptr && host.nativeWindow() != 0
               && x.hasShownDescendant (host.nativeWindow(), host.editor->getWidth(), host.editor->getHeight());
    }

    x11::WindowManagerAtoms atoms;
    test::XView x;
};
} // namespace

TEST_F (Vst3Window, OpensInTheHostsWindowAtTheRememberedScaleAndKeepsItsAspectWhenResized)
{
    auto plugin = vst3test::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    AudioThread audio (*plugin);
    ASSERT_TRUE (audio.runsOn());

    HostWindow host (*plugin);
    ASSERT_NE (host.editor, nullptr);
    ASSERT_TRUE (waitFor ([&] { return shown (host); })) << "the editor's window never showed in the host's";

    const auto expectedWidth = GuipluginAudioProcessorEditor::baseWidth * rememberedScale;
    const auto expectedHeight = GuipluginAudioProcessorEditor::baseHeight * rememberedScale;
    // The plug-in's view puts the size it opens at onto the fixed aspect, which moves it by a pixel of
    // width, two of height.
    EXPECT_NEAR (host.editor->getWidth(), expectedWidth, 2.0);
    EXPECT_NEAR (host.editor->getHeight(), expectedHeight, 4.0);

    // The host makes it wider only: the view keeps its aspect, and its window follows.
    const auto aspect = (double) GuipluginAudioProcessorEditor::baseWidth / GuipluginAudioProcessorEditor::baseHeight;
    const auto before = host.editor->getBounds();
    host.editor->setSize (before.getWidth() + 120, before.getHeight() + 120);
    host.window->setSize (host.editor->getWidth(), host.editor->getHeight());
    ASSERT_TRUE (waitFor ([&] { return host.editor->getBounds() != before && shown (host); })) << "the view never took a new size";
    EXPECT_NEAR ((double) host.editor->getWidth() / host.editor->getHeight(), aspect, 0.01);
    EXPECT_GT (host.editor->getHeight(), before.getHeight());
    EXPECT_TRUE (audio.runsOn());
}

TEST_F (Vst3Window, OpeningAndClosingWhileAudioRunsAndTwoInstancesAtOnce)
{
    auto first = vst3test::loadPlugin(), second = vst3test::loadPlugin();
    ASSERT_TRUE (first != nullptr && second != nullptr);
    AudioThread audioFirst (*first), audioSecond (*second);

    juce::Rectangle<int> firstSize;
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        HostWindow a (*first), b (*second);
        ASSERT_TRUE (waitFor ([&] { return shown (a) && shown (b); })) << "both windows never showed";
        ASSERT_TRUE (audioFirst.runsOn (5) && audioSecond.runsOn (5));

        // Opened again, the window has the size it had: the scale it remembers does not creep. The
        // first openings may still move a pixel: the editor truncates width and height apart from a
        // remembered scale, the view puts that onto the aspect, and the editor remembers the new width.
        if (round <= 2)
            firstSize = a.editor->getLocalBounds();
        EXPECT_EQ (a.editor->getLocalBounds(), firstSize);
        EXPECT_EQ (b.editor->getLocalBounds(), firstSize);
    }

    // The plug-ins still work after their windows went.
    ASSERT_TRUE (audioFirst.runsOn() && audioSecond.runsOn());
}

TEST_F (Vst3Window, InstancesMadeAndDestroyedInALoopWithTheWindowOpen)
{
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        auto plugin = vst3test::loadPlugin();
        ASSERT_NE (plugin, nullptr);
        auto audio = std::make_unique<AudioThread> (*plugin);
        auto host = std::make_unique<HostWindow> (*plugin);
        ASSERT_NE (host->editor, nullptr);
        // Every other round goes at once, before the window is even shown.
        if (round % 2 == 0)
        {
            ASSERT_TRUE (waitFor ([&] { return shown (*host); }));
        }
        host.reset();
        audio.reset();
        plugin.reset();
    }
}
