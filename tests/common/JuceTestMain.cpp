// One main for every test program that uses the framework: the framework is initialised once, with
// a message manager, for the whole run, and the run gets a home folder of its own.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace
{
/** Points HOME at a fresh folder for this process (removed at exit), so that no test, run by CTest or
    by hand, reads or writes the real user's documents or settings. */
class PrivateHome
{
public:
    PrivateHome()
    {
        std::string pattern = "/tmp/vorn2-test-home-XXXXXX";
        if (mkdtemp (pattern.data()) != nullptr)
        {
            path = pattern;
            setenv ("HOME", path.c_str(), 1);
            setenv ("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        }
    }

    ~PrivateHome()
    {
        if (! path.empty())
            juce::File (path).deleteRecursively();
    }

private:
    std::string path;
};
/** Passes over X protocol errors, as the framework does in an application of its own (inside a host,
    and so here, it installs no handler). Test programs share one X server, and the framework's focus
    handling asks about the window that has the focus, which may be another program's window that is
    gone by then: Xlib's own handler would end the test program for that. */
int passOverXError (Display*, XErrorEvent*) { return 0; }
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    PrivateHome home;
    XSetErrorHandler (passOverXError);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    return result;
}
