// One main for every test program that uses the framework: the framework is initialised once, with
// a message manager, for the whole run, and the run gets a home folder of its own.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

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
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    PrivateHome home;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    return result;
}
