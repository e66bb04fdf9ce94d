// Vorn2's LV2 UI in our lilv host, as a DAW embeds it: an X11 child of the host's own window, at the
// remembered scale, resized by the host with the fixed aspect kept, opened and closed while the
// instance runs audio on another thread, and a switch clicked in it reaching the processor.
#include "LV2UI.h"
#include "PluginEditor.h"
#include "RememberedScale.h"
#include "WindowManagerAtoms.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace vorn2;

namespace
{
constexpr double rememberedScale = 0.75;
[[maybe_unused]] const auto* scaleEnvironment = testing::AddGlobalTestEnvironment (new test::RememberedScale (rememberedScale));

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double aspect = (double) GuipluginAudioProcessorEditor::baseWidth / GuipluginAudioProcessorEditor::baseHeight;

/** The host's audio thread: blocks of the instance, one after another, until it is stopped; the
    transport plays at 120 BPM, so the synced pump moves. */
class AudioThread
{
public:
    explicit AudioThread (lv2host::Instance& i) : instance (i)
    {
        instance.setTransport ({ lv2host::PositionReport::onceBeat, 120.0, true });
        thread = std::thread ([this]
        {
            std::vector<float> inLeft (blockSize), inRight (blockSize), outLeft (blockSize), outRight (blockSize);
            const float* in[] = { inLeft.data(), inRight.data() };
            float* out[] = { outLeft.data(), outRight.data() };
            for (long block = 0; ! stop.load(); ++block)
            {
                for (int s = 0; s < blockSize; ++s)
                {
                    const auto t = (double) (block * blockSize + s) / sampleRate;
                    inLeft[(size_t) s] = (float) (0.4 * std::sin (2.0 * M_PI * 220.0 * t));
                    inRight[(size_t) s] = (float) (0.3 * std::sin (2.0 * M_PI * 330.0 * t));
                }
                instance.process (in, out, blockSize);
                untouched.store (std::memcmp (inLeft.data(), outLeft.data(), sizeof (float) * blockSize) == 0
                                 && std::memcmp (inRight.data(), outRight.data(), sizeof (float) * blockSize) == 0);
                blocks.fetch_add (1);
            }
        });
    }

    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }

    long count() const { return blocks.load(); }
    /** The last block left the plug-in exactly as it went in. */
    bool lastBlockUntouched() const { return untouched.load(); }

private:
    lv2host::Instance& instance;
    std::atomic<bool> stop { false }, untouched { false };
    std::atomic<long> blocks { 0 };
    std::thread thread;
};

/** A host's window with the plug-in's UI in it; the host makes its window the size the UI asks for. */
struct HostWithUI
{
    HostWithUI (lv2host::World& world, lv2host::Instance& instance, const test::XView& x)
        : window (x, 100, 100),
          ui (std::make_unique<lv2host::PluginUI> (world, instance, window.id(), [this] (int width, int height)
          {
              window.resize (width, height);
              return 0;
          }))
    {
    }

    test::HostX11Window window;
    std::unique_ptr<lv2host::PluginUI> ui;   // closed before the window goes
};

struct LV2Window : testing::Test
{
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || ! x.isOpen())
            GTEST_SKIP() << "no X server (the test command runs the tests under Xvfb)";
        ASSERT_TRUE (atoms.isActive());
        world = std::make_unique<lv2host::World> (VORN2_LV2_BUNDLE, VORN2_LV2_URI);
        ASSERT_TRUE (world->ok()) << "lilv does not find " << VORN2_LV2_URI << " in " << VORN2_LV2_BUNDLE;
    }

    std::unique_ptr<lv2host::Instance> makeInstance()
    {
        auto instance = std::make_unique<lv2host::Instance> (*world, sampleRate, blockSize);
        EXPECT_TRUE (instance->ok());
        return instance;
    }

    /** Runs the UIs' idle calls, as a host's UI loop does, until `condition` holds, for at most 30 s
        (sanitizer builds on a loaded machine). */
    static bool waitFor (const std::vector<lv2host::PluginUI*>& uis, const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            for (auto* ui : uis)
                ui->idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return true;
    }

    static bool runsOn (const AudioThread& audio, const std::vector<lv2host::PluginUI*>& uis, long count = 20)
    {
        const auto from = audio.count();
        return waitFor (uis, [&] { return audio.count() >= from + count; });
    }

    /** The UI's window is a shown child of the host's window, at the size it last asked for, and the
        host's window has that size too. */
    bool shownAsAsked (const HostWithUI& host) const
    {
        const auto& requests = host.ui->resizeRequests();
        if (requests.empty())
            return false;
        const auto children = x.children (host.window.id());
        const auto ui = x.geometry (host.ui->window()), parent = x.geometry (host.window.id());
        return children.size() == 1 && children.front() == host.ui->window() && ui && ui->viewable && parent
               && ui->width == requests.back().first && ui->height == requests.back().second
               && parent->width == ui->width && parent->height == ui->height;
    }

    /** The editor is drawn over the whole of the UI's window. */
    bool drawnWhole (const HostWithUI& host) const
    {
        const auto ui = x.geometry (host.ui->window());
        const auto drawn = x.drawnArea (host.ui->window());
        return ui && drawn.viewable && drawn.x == 0 && drawn.y == 0 && drawn.width == ui->width && drawn.height == ui->height;
    }

    test::XView x;
    x11::WindowManagerAtoms atoms;
    std::unique_ptr<lv2host::World> world;
};
} // namespace

TEST_F (LV2Window, OpensAsAChildOfTheHostsWindowAtTheRememberedScaleAndKeepsItsAspectWhenTheHostResizesIt)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->ok());
    AudioThread audio (*instance);

    HostWithUI host (*world, *instance, x);
    ASSERT_TRUE (host.ui->ok()) << host.ui->error();
    EXPECT_EQ (host.ui->uri(), std::string (VORN2_LV2_URI) + ":UI");
    EXPECT_TRUE (host.ui->hasIdleInterface());
    ASSERT_NE (host.ui->window(), 0u);
    ASSERT_TRUE (waitFor ({ host.ui.get() }, [&] { return shownAsAsked (host) && drawnWhole (host); }))
        << "the UI's window never showed in the host's at the size it asked for";

    // At the remembered scale, truncated (a first window may be a pixel narrower: the editor keeps the
    // scale of its width in single precision).
    const auto opened = *x.geometry (host.ui->window());
    EXPECT_NEAR (opened.width, GuipluginAudioProcessorEditor::baseWidth * rememberedScale, 2.0);
    EXPECT_NEAR (opened.height, GuipluginAudioProcessorEditor::baseHeight * rememberedScale, 4.0);
    EXPECT_TRUE (runsOn (audio, { host.ui.get() }));

    // The host makes its window wider and taller by 120 (a user dragging its corner) and resizes the UI
    // to it: the editor takes a size of its own aspect, and the UI asks the host for that size.
    const auto requestsBefore = host.ui->resizeRequests().size();
    host.window.resize (opened.width + 120, opened.height + 120);
    ASSERT_EQ (host.ui->resize (opened.width + 120, opened.height + 120), 0);
    ASSERT_TRUE (waitFor ({ host.ui.get() }, [&] { return host.ui->resizeRequests().size() > requestsBefore && shownAsAsked (host); }))
        << "the UI never answered the host's size with its own";
    const auto [width, height] = host.ui->resizeRequests().back();
    EXPECT_NEAR ((double) width / height, aspect, 0.005) << width << " x " << height;
    EXPECT_GT (width, opened.width);
    EXPECT_GT (height, opened.height);
    // The editor fills the window the host made, none of it cut off.
    EXPECT_TRUE (waitFor ({ host.ui.get() }, [&] { return drawnWhole (host); }));
    EXPECT_TRUE (runsOn (audio, { host.ui.get() }));
}

TEST_F (LV2Window, OpenedAndClosedTenTimesWhileAudioRunsInTwoInstancesAtOnce)
{
    auto first = makeInstance(), second = makeInstance();
    ASSERT_TRUE (first->ok() && second->ok());
    AudioThread audioFirst (*first), audioSecond (*second);

    std::pair<int, int> firstSize;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        {
            HostWithUI a (*world, *first, x), b (*world, *second, x);
            ASSERT_TRUE (a.ui->ok() && b.ui->ok()) << a.ui->error() << b.ui->error();
            ASSERT_TRUE (waitFor ({ a.ui.get(), b.ui.get() }, [&] { return shownAsAsked (a) && shownAsAsked (b); }))
                << "both windows never showed";
            ASSERT_TRUE (runsOn (audioFirst, { a.ui.get(), b.ui.get() }, 5) && runsOn (audioSecond, { a.ui.get(), b.ui.get() }, 5));

            // Opened again, the window has the size it had: the scale it remembers does not creep (the
            // first openings may move a pixel, as the editor stores the scale of a truncated width).
            const auto size = a.ui->resizeRequests().back();
            if (round <= 2)
                firstSize = size;
            EXPECT_EQ (size, firstSize);
            EXPECT_EQ (b.ui->resizeRequests().back(), firstSize);

            // Closed, the UIs' windows are gone from the host's, and the audio runs on.
            a.ui.reset();
            b.ui.reset();
            EXPECT_TRUE (waitFor ({}, [&] { return x.children (a.window.id()).empty() && x.children (b.window.id()).empty(); }));
            EXPECT_TRUE (runsOn (audioFirst, {}, 5) && runsOn (audioSecond, {}, 5));
        }
    }
}

TEST_F (LV2Window, InstancesMadeAndFreedInALoopWithTheWindowOpen)
{
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        auto instance = makeInstance();
        ASSERT_TRUE (instance->ok());
        auto audio = std::make_unique<AudioThread> (*instance);
        auto host = std::make_unique<HostWithUI> (*world, *instance, x);
        ASSERT_TRUE (host->ui->ok()) << host->ui->error();
        // Every other round closes at once, before the window is even shown. A host closes the UI
        // before it frees the instance.
        if (round % 2 == 0)
        {
            ASSERT_TRUE (waitFor ({ host->ui.get() }, [&] { return shownAsAsked (*host); }));
        }
        host.reset();
        audio.reset();
        instance.reset();
    }
}

TEST_F (LV2Window, TheSwitchClickedInTheWindowReachesTheProcessorAndTheHost)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->ok());
    AudioThread audio (*instance);
    HostWithUI host (*world, *instance, x);
    ASSERT_TRUE (host.ui->ok()) << host.ui->error();
    ASSERT_TRUE (waitFor ({ host.ui.get() }, [&] { return shownAsAsked (host) && drawnWhole (host); }));
    ASSERT_TRUE (runsOn (audio, { host.ui.get() }));
    EXPECT_FALSE (audio.lastBlockUntouched()) << "the plug-in should be working on the signal";

    // The power switch: (150, 762) to (187, 796) in the window's 401-wide base frame.
    const auto width = x.geometry (host.ui->window())->width;
    const double ratio = width / (double) GuipluginAudioProcessorEditor::baseWidth;
    const int px = (int) std::lround (168 * ratio), py = (int) std::lround (779 * ratio);

    // Off: the host hears of it as the plug-in reports it, and the signal passes untouched.
    ASSERT_TRUE (x.click (host.ui->window(), px, py)) << "no XTest on this X server";
    ASSERT_TRUE (waitFor ({ host.ui.get() }, [&] { return instance->reportedValue ("FlushOn") == 0.0f; }))
        << "the plug-in never reported the switch off";
    EXPECT_TRUE (waitFor ({ host.ui.get() }, [&] { return audio.lastBlockUntouched(); })) << "the processor still works on the signal";

    // And on again.
    ASSERT_TRUE (x.click (host.ui->window(), px, py));
    ASSERT_TRUE (waitFor ({ host.ui.get() }, [&] { return instance->reportedValue ("FlushOn") == 1.0f; }));
    EXPECT_TRUE (waitFor ({ host.ui.get() }, [&] { return ! audio.lastBlockUntouched(); }));
}
