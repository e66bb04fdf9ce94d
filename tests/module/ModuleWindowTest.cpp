// The window through the GUI object and the test host's view container, in a real X11 window.
#include "PluginEditor.h"
#include "RememberedScale.h"
#include "WindowManagerAtoms.h"
#include "ModuleCommands.h"
#include "ModuleTestSupport.h"

#include <AAX_Errors.h>

#include <AAX_CEffectParameters.h>
#include <AAX_UIDs.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>
#include <vector>

#if VORN2_HAVE_X11
 #include <X11/Xlib.h>
 #if VORN2_HAVE_XTEST
  #include <X11/extensions/XTest.h>
 #endif
 #undef Status   // Xlib's macro would shadow ModuleInstance::Status
#endif

using namespace vorn2;

#if VORN2_HAVE_X11
namespace
{
/** The module's window opens at the scale remembered in the settings file every instance on the machine
    reads: these tests open it at the default scale, stored there for their run. */
[[maybe_unused]] const auto* rememberedScale = testing::AddGlobalTestEnvironment (new test::RememberedScale (0.75));

/** The host's own window, into which the module puts its editor. */
struct HostWindow
{
    HostWindow()
    {
        for (int attempt = 0; attempt < 20 && display == nullptr; ++attempt)
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        if (display == nullptr)
            return;
        // The framework takes the window-manager atoms as given; a bare X server lacks them.
        static const vorn2::x11::WindowManagerAtoms windowManagerAtoms;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 500, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    /** Windows the module has put into ours. */
    unsigned int children() const
    {
        XSync (display, False);
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &list, &count) == 0)
            return 0;
        if (list != nullptr)
            XFree (list);
        return count;
    }

    /** Whether the module's window in ours is mapped (viewable) at `width` x `height`: the server has
        mapped it, so the input sent after this reaches it, and the module sees the map before that input. */
    bool childShownAt (int width, int height) const
    {
        XSync (display, False);
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &list, &count) == 0)
            return false;
        const ::Window child = count == 1 ? list[0] : 0;
        if (list != nullptr)
            XFree (list);
        XWindowAttributes attributes {};
        return child != 0 && XGetWindowAttributes (display, child, &attributes) != 0 && attributes.map_state == IsViewable
               && attributes.width == width && attributes.height == height;
    }

    Display* display = nullptr;
    ::Window window = 0;
};

/** The module's problems at shut-down, leaving out the references to the view container: the library
    detaches (never releases) the two container interfaces it queries at each attach, so those are
    checked apart, by count. */
std::vector<std::string> problemsBesideTheContainer (testhost::ModuleHost& host)
{
    std::vector<std::string> problems;
    for (auto& problem : host.Close())
        if (problem.rfind ("host reference outstanding: view container", 0) != 0)
            problems.push_back (problem);
    return problems;
}

/** A thread blocked in a futex wait (where every lock and condition wait of the C++ library ends up
    when it must sleep): the futex word it waits on and how many times the thread has given up the
    processor so far. While both stay the same the thread has not woken up in between. */
struct FutexWait
{
    unsigned long word = 0;
    unsigned long switches = 0;
    bool operator== (const FutexWait& other) const { return word == other.word && switches == other.switches; }
};

std::optional<FutexWait> futexWaitOf (pid_t thread)
{
    if (thread == 0)
        return std::nullopt;
    const auto task = "/proc/self/task/" + std::to_string (thread);

    // "<number> <arguments...> <stack pointer> <program counter>" while blocked in a system call.
    std::ifstream syscallFile (task + "/syscall");
    long number = -1;
    std::string word, operation;
    if (! (syscallFile >> number >> word >> operation) || number != SYS_futex)
        return std::nullopt;
    const auto command = std::stoul (operation, nullptr, 16) & 0x7f;   // without the private and clock flags
    if (command != FUTEX_WAIT && command != FUTEX_WAIT_BITSET)
        return std::nullopt;

    std::ifstream status (task + "/status");
    FutexWait wait;
    wait.word = std::stoul (word, nullptr, 16);
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
            wait.switches = std::stoul (line.substr (line.find (':') + 1));
    // Asked again: still in the same wait, not one that happened to be under way at the first look.
    std::ifstream again (task + "/syscall");
    long numberAgain = -1;
    std::string wordAgain;
    if (! (again >> numberAgain >> wordAgain) || numberAgain != number || wordAgain != word)
        return std::nullopt;
    return wait;
}

/** Waits for the condition with a time-out generous enough for sanitizer builds on a loaded machine. */
bool waitLongFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return condition();
}

bool waitFor (const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return condition();
}
}

/** A module loaded by the test host, and the host's own X11 window to put its editor into. */
class ModuleWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server (the test command runs the tests under Xvfb)";

        ASSERT_NE (hostWindow.display, nullptr);
        host = moduletest::openModule();
        ASSERT_NE (host, nullptr);
    }

    /** The test host's view container, handing the host window over as a native window handle. */
    testhost::FakeViewContainer& containerOfTheHostWindow()
    {
        auto& container = host->Session().ViewContainer();
        container.type = 3;
        container.nativeView = reinterpret_cast<void*> (static_cast<uintptr_t> (hostWindow.window));
        return container;
    }

    HostWindow hostWindow;
    std::unique_ptr<testhost::ModuleHost> host;
};

TEST_F (ModuleWindow, OpensInTheHostWindowAndFollowsItsSize)
{
    {
        testhost::ModuleInstance instance (*host, 2, 48000.0);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        ASSERT_EQ (instance.OpenGUI(), AAX_SUCCESS);

        auto& container = containerOfTheHostWindow();
        ASSERT_EQ (instance.AttachView (container), AAX_SUCCESS);
        EXPECT_TRUE (waitFor ([&] { return hostWindow.children() == 1; }));

        AAX_Point size {};
        ASSERT_EQ (instance.GetViewSize (size), AAX_SUCCESS);
        EXPECT_GT (size.horz, 100.0f);
        EXPECT_GT (size.vert, 100.0f);
        for (const auto& request : container.sizeRequests)   // sizes the window asked for, if it resized
            EXPECT_EQ (request, size);

        ASSERT_EQ (instance.DetachView(), AAX_SUCCESS);
        EXPECT_TRUE (waitFor ([&] { return hostWindow.children() == 0; }));
        instance.CloseGUI();
    }
    EXPECT_EQ (host->LiveObjects(), 0);
    EXPECT_EQ (host->Session().ViewContainer().ModuleReferences(), 2);
    const auto problems = problemsBesideTheContainer (*host);
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
}

TEST_F (ModuleWindow, OpeningAndClosingTenTimesWhileAudioRunsLeavesNothingAlive)
{
    {
        testhost::ModuleInstance instance (*host, 2, 48000.0);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        instance.SetParameter ("FlushOn", 1.0);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
        {
            const auto input = moduletest::makeSignal (2, 256, 48000.0);
            juce::AudioBuffer<float> output (2, 256);
            const float* in[] = { input.getReadPointer (0), input.getReadPointer (1) };
            float* out[] = { output.getWritePointer (0), output.getWritePointer (1) };
            while (running)
            {
                instance.Process (in, out, 256);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

        auto& container = containerOfTheHostWindow();
        for (int round = 0; round < 10; ++round)
        {
            SCOPED_TRACE (round);
            ASSERT_EQ (instance.OpenGUI(), AAX_SUCCESS);
            ASSERT_EQ (instance.AttachView (container), AAX_SUCCESS);
            EXPECT_TRUE (waitFor ([&] { return hostWindow.children() == 1; }));
            std::this_thread::sleep_for (std::chrono::milliseconds (150));   // timers and paints run meanwhile
            ASSERT_EQ (instance.DetachView(), AAX_SUCCESS);
            instance.CloseGUI();
            EXPECT_TRUE (waitFor ([&] { return hostWindow.children() == 0; }));
        }
        running = false;
        audio.join();
        EXPECT_GT (blocks.load(), 10);
        EXPECT_EQ (host->LiveObjects(), 1);   // the effect-parameters object only
    }
    EXPECT_EQ (host->LiveObjects(), 0);
    EXPECT_EQ (host->Session().ViewContainer().ModuleReferences(), 2 * 10);
    const auto problems = problemsBesideTheContainer (*host);
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
}

#if VORN2_HAVE_XTEST
TEST_F (ModuleWindow, AKnobDraggedInTheWindowReachesTheHostAsAGesture)
{
    {
        testhost::ModuleInstance instance (*host, 2, 48000.0);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        ASSERT_EQ (instance.OpenGUI(), AAX_SUCCESS);
        auto& container = containerOfTheHostWindow();
        ASSERT_EQ (instance.AttachView (container), AAX_SUCCESS);
        ASSERT_TRUE (waitFor ([&] { return hostWindow.children() == 1; }));
        AAX_Point size {};
        ASSERT_EQ (instance.GetViewSize (size), AAX_SUCCESS);
        XResizeWindow (hostWindow.display, hostWindow.window, (unsigned) size.horz, (unsigned) size.vert);   // as a host does
        ASSERT_TRUE (waitFor ([&] { return hostWindow.childShownAt ((int) size.horz, (int) size.vert); })) << "the window never showed";

        // The depth knob's centre: (101, 512) in the window's 401-wide base frame. Our window sits at the
        // root's origin (no window manager), so window and screen coordinates agree.
        const double ratio = size.horz / 401.0;
        const int x = (int) std::lround (101 * ratio), y = (int) std::lround (512 * ratio);
        const double before = instance.NormalizedValue ("FlushDepth");
        instance.Automation().ClearEvents();

        Display* d = hostWindow.display;
        XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XFlush (d);
        for (int step = 1; step <= 10; ++step)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            XTestFakeMotionEvent (d, -1, x, y - 4 * step, CurrentTime);
            XFlush (d);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
        XFlush (d);

        auto eventsFor = [&instance] (const std::string& id)
        {
            std::vector<std::string> kinds;
            for (const auto& event : instance.Automation().Events())
                if (event.id == id)
                    kinds.push_back (event.kind);
            return kinds;
        };
        // The gesture is over when every touch has had its release (each value inside the gesture may
        // come with a touch and release of its own).
        const bool released = waitFor ([&]
        {
            const auto k = eventsFor ("FlushDepth");
            const auto touches = std::count (k.begin(), k.end(), "touch"), releases = std::count (k.begin(), k.end(), "release");
            return touches > 0 && touches == releases && k.back() == "release";
        });
        std::string seen;
        for (const auto& event : instance.Automation().Events())
            seen += event.kind + ":" + event.id + " ";
        ASSERT_TRUE (released) << "size " << size.horz << "x" << size.vert << " at " << x << "," << y << "; events: " << seen;
        const auto kinds = eventsFor ("FlushDepth");
        EXPECT_EQ (kinds.front(), "touch");
        EXPECT_EQ (kinds.back(), "release");
        EXPECT_NE (std::find (kinds.begin(), kinds.end(), "set"), kinds.end());

        instance.DeliverUpdates();   // the host answers the requests
        EXPECT_GT (instance.NormalizedValue ("FlushDepth"), before);

        ASSERT_EQ (instance.DetachView(), AAX_SUCCESS);
        instance.CloseGUI();
    }
    EXPECT_EQ (host->LiveObjects(), 0);
    const auto problems = problemsBesideTheContainer (*host);
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
}

namespace
{
/** A host view container that holds the thread attaching it inside its first query until let go: the
    module attaches a view with the message-manager lock held, so meanwhile nothing else in the module
    gets that lock. */
class HeldViewContainer : public testhost::HostViewContainer
{
public:
    using HostViewContainer::HostViewContainer;

    acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! entered)
        {
            entered = true;
            changed.notify_all();
            changed.wait (lock, [this] { return released; });
        }
        lock.unlock();
        return HostViewContainer::QueryInterface (iid, ppOut);
    }

    void waitUntilEntered()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return entered; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
};
}

TEST_F (ModuleWindow, AnObjectWhoseLastTwoReferencesGoAtOnceIsDeletedOnlyUnderTheMessageManagerLock)
{
    // While a view is being attached (the lock held by the attaching thread), an effect-parameters
    // object loses its last two references on two threads at once. Whichever release brings the count
    // to 0, the object may go only once the lock is free.
    testhost::ModuleInstance instance (*host, 2, 48000.0);
    ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
    ASSERT_EQ (instance.OpenGUI(), AAX_SUCCESS);

    using CreateEffectParameters = AAX_CEffectParameters* (*)();
    const auto create = reinterpret_cast<CreateEffectParameters> (host->Effect().procPtrs.at (kAAX_ProcPtrID_Create_EffectParameters));
    const int before = host->LiveObjects();

    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE (round);
        IACFUnknown* object = create();
        ASSERT_NE (object, nullptr);
        object->AddRef();
        object->AddRef();

        HeldViewContainer container (hostWindow.window);
        std::thread attaching ([&] { EXPECT_EQ (instance.AttachView (container), AAX_SUCCESS); });
        container.waitUntilEntered();

        std::atomic<int> ready { 0 };
        std::atomic<pid_t> threadIDs[2] {};
        std::atomic<bool> returned[2] {};
        auto dropOne = [&] (int which)
        {
            threadIDs[which] = gettid();
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            object->Release();
            returned[which] = true;
        };
        std::thread one (dropOne, 0), two (dropOne, 1);

        // The check means something only once the last release is held at the lock: one release has
        // come back and the other thread is blocked in a futex wait inside its own (the lock is the
        // one thing in there that waits for as long as the attaching thread holds it). Both coming
        // back is the fault itself.
        int heldThread = -1;
        std::optional<FutexWait> heldWait;
        const auto heldOrDone = [&]
        {
            if (returned[0] && returned[1])
                return true;
            for (int which : { 0, 1 })
                if (returned[1 - which] && ! returned[which])
                    if ((heldWait = futexWaitOf (threadIDs[which])))
                    {
                        heldThread = which;
                        return true;
                    }
            return false;
        };
        ASSERT_TRUE (waitLongFor (heldOrDone)) << "the releasing threads never got to the lock";
        EXPECT_FALSE (returned[0] && returned[1]) << "the last release returned while another thread held the lock";
        EXPECT_EQ (host->LiveObjects(), before + 1) << "the object was deleted while another thread held the lock";
        if (heldThread >= 0)
        {
            // It stayed in that one wait through the checks above: the wait lasts while the lock is held.
            EXPECT_FALSE (returned[heldThread]);
            EXPECT_EQ (futexWaitOf (threadIDs[heldThread]), heldWait) << "the release woke up while another thread held the lock";
        }

        container.release();
        attaching.join();
        one.join();
        two.join();
        EXPECT_EQ (host->LiveObjects(), before);
        ASSERT_EQ (instance.DetachView(), AAX_SUCCESS);
    }
    instance.CloseGUI();
}

TEST_F (ModuleWindow, ResizingTheEditorAsksTheHostForTheNewSize)
{
    testhost::HostViewContainer container (hostWindow.window);
    {
        testhost::ModuleInstance instance (*host, 2, 48000.0);
        ASSERT_EQ (instance.Status(), AAX_SUCCESS) << instance.StatusText();
        ASSERT_EQ (instance.OpenGUI(), AAX_SUCCESS);
        ASSERT_EQ (instance.AttachView (container), AAX_SUCCESS);
        AAX_Point size {};
        ASSERT_EQ (instance.GetViewSize (size), AAX_SUCCESS);
        XResizeWindow (hostWindow.display, hostWindow.window, (unsigned) size.horz, (unsigned) size.vert);
        ASSERT_TRUE (waitFor ([&] { return hostWindow.childShownAt ((int) size.horz, (int) size.vert); })) << "the window never showed";

        // Drag the editor's resize corner: smaller when the window is large, larger when it is small (the
        // remembered scale carries over between runs), then back. Each drag is one move between press and
        // release, so the size it leads to is the one the editor reaches once it has handled that move.
        Display* d = hostWindow.display;
        const int direction = size.vert > 600.0f ? -1 : 1;
        auto drag = [&] (int fromX, int fromY, int dx, int dy)
        {
            XTestFakeMotionEvent (d, -1, fromX, fromY, CurrentTime);
            XTestFakeButtonEvent (d, 1, True, CurrentTime);
            XTestFakeMotionEvent (d, -1, fromX + dx, fromY + dy, CurrentTime);
            XTestFakeButtonEvent (d, 1, False, CurrentTime);
            XFlush (d);
        };
        // The editor asked for a size, reports it as its own and its window has it.
        const auto settledAt = [&] (AAX_Point& now)
        {
            return instance.GetViewSize (now) == AAX_SUCCESS && ! container.Requests().empty() && container.Requests().back() == now
                   && hostWindow.childShownAt ((int) now.horz, (int) now.vert);
        };

        const int cornerX = (int) size.horz - 4, cornerY = (int) size.vert - 4;
        drag (cornerX, cornerY, direction * 60, direction * 128);
        AAX_Point resized {};
        ASSERT_TRUE (waitFor ([&] { return settledAt (resized) && resized != size; })) << "the editor never took a new size";
        EXPECT_NE (resized, size);
        EXPECT_NEAR (resized.horz / resized.vert, size.horz / size.vert, 0.02);   // the aspect is fixed

        // The host follows, and the user drags back.
        XResizeWindow (d, hostWindow.window, (unsigned) resized.horz, (unsigned) resized.vert);
        XSync (d, False);
        const size_t asked = container.Requests().size();
        drag ((int) resized.horz - 4, (int) resized.vert - 4, -direction * 60, -direction * 128);
        EXPECT_TRUE (waitFor ([&] { return container.Requests().size() > asked; }));

        ASSERT_EQ (instance.DetachView(), AAX_SUCCESS);
        instance.CloseGUI();
    }
    EXPECT_EQ (host->LiveObjects(), 0);
    EXPECT_EQ (container.ModuleReferences(), 2);   // detached, never released, by the library
    const auto problems = host->Close();
    EXPECT_TRUE (problems.empty()) << (problems.empty() ? "" : problems.front());
}
#endif
#endif
