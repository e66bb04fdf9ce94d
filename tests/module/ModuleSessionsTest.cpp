// Several host sessions in one process, one after another, as a host may run them: load, use, shut down,
// load again. The module image stays mapped between them, so each session starts the framework again
// inside the same image after the last one shut it down.
#include "Describe.h"
#include "ModuleCommands.h"
#include "ModuleTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#if VORN2_HAVE_X11
 #include <X11/Xlib.h>
 #undef Status   // Xlib's macro would shadow ModuleInstance::Status
#endif

using namespace vorn2;

namespace
{
/** Another client on the X display moving and resizing a window of its own for as long as it lives, as
    the other programs on a busy display do. The module's message thread hears of each change (a configure
    event on the root window) and answers it at a moment of its own choosing, also while a session starts
    or shuts the framework down. Does nothing without a display. */
class WindowTrafficOnTheDisplay
{
public:
    WindowTrafficOnTheDisplay()
    {
       #if VORN2_HAVE_X11
        mDisplay = XOpenDisplay (nullptr);
        if (mDisplay == nullptr)
            return;
        // Never mapped: it is configured all the same, and shows nothing.
        mWindow = XCreateSimpleWindow (mDisplay, DefaultRootWindow (mDisplay), 0, 0, 10, 10, 0, 0, 0);
        XSync (mDisplay, False);
        mThread = std::thread ([this]
        {
            for (unsigned n = 0; ! mStop; ++n)
            {
                XMoveResizeWindow (mDisplay, mWindow, (int) (n % 97), (int) (n % 89), 10 + n % 7, 10 + n % 5);
                XFlush (mDisplay);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });
       #endif
    }

    ~WindowTrafficOnTheDisplay()
    {
       #if VORN2_HAVE_X11
        if (mDisplay == nullptr)
            return;
        mStop = true;
        mThread.join();
        XDestroyWindow (mDisplay, mWindow);
        XCloseDisplay (mDisplay);
       #endif
    }

    bool IsRunning() const { return mThread.joinable(); }

private:
   #if VORN2_HAVE_X11
    Display* mDisplay = nullptr;
    Window mWindow = 0;
   #endif
    std::atomic<bool> mStop { false };
    std::thread mThread;
};
}

TEST (ModuleSessions, DescribeCheckAndRenderRunRepeatedlyInOneProcess)
{
    const WindowTrafficOnTheDisplay traffic;
    if (std::getenv ("DISPLAY") != nullptr)
    {
        EXPECT_TRUE (traffic.IsRunning()) << "DISPLAY is set, but the display could not be opened";
    }

    const auto input = moduletest::makeSignal (1, 6000, 48000.0);
    const std::map<std::string, double> settings { { "FlushOn", 1.0 }, { "FlushDepth", 0.8 }, { "CompOn", 1.0 } };
    const auto expected = moduletest::renderDirect (input, 48000.0, 512, settings);

    for (int round = 1; round <= 4; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        {
            // One session: load, start-up, registration, unload query, shut-down, unload.
            std::ostringstream out, err;
            EXPECT_EQ (runDescribe (VORN2_MODULE_PATH, out, err), 0) << out.str() << err.str();
            EXPECT_NE (out.str().find ("registration: AAX_SUCCESS"), std::string::npos) << out.str();
            EXPECT_NE (out.str().find ("unload count: 0"), std::string::npos) << out.str();
            EXPECT_NE (out.str().find ("host references outstanding: none"), std::string::npos) << out.str();
        }
        {
            // Another: registration, an instance made, initialised and released, shut-down.
            std::ostringstream out, err;
            EXPECT_EQ (testhost::checkModuleAgainstExternalInterfaces (VORN2_MODULE_PATH, out, err), 0) << out.str() << err.str();
            EXPECT_EQ (out.str().find ("MISMATCH"), std::string::npos) << out.str();
        }
        {
            // And one that renders: the samples are still the processor's own.
            testhost::ModuleRenderJob job;
            job.modulePath = VORN2_MODULE_PATH;
            job.channels = 1;
            job.blockSize = 512;
            job.settings.assign (settings.begin(), settings.end());
            juce::AudioBuffer<float> output (1, input.getNumSamples());
            const auto result = testhost::renderWithModule (job, input.getArrayOfReadPointers(),
                                                            output.getArrayOfWritePointers(), input.getNumSamples());
            ASSERT_TRUE (result.ok) << result.error;
            moduletest::expectIdentical (output, expected);
        }
    }
}
