// One main for every test program that uses the framework: the framework is initialised once, with
// a message manager, for the whole run, and the run gets a home folder of its own.
#include <gtest/gtest.h>

#include "XErrors.h"

// The framework's own X connection, to collect the errors of its requests at the end of each test.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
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
/** Fails the program (and so, under CTest, which runs each test alone, the test) when a test met X
    errors from requests of our own; see XErrors.h. Every request the framework made before the end of
    the test has been answered by then. */
class OwnXErrorCheck : public testing::EmptyTestEventListener
{
public:
    void OnTestStart (const testing::TestInfo&) override { before = vorn2::test::xerrors::ownErrors(); }

    void OnTestEnd (const testing::TestInfo& test) override
    {
        if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            if (auto* display = windowSystem->getDisplay())
            {
                const juce::XWindowSystemUtilities::ScopedXLock lock;
                XSync (display, False);
            }

        if (const auto seen = vorn2::test::xerrors::ownErrors() - before; seen > 0)
        {
            std::fprintf (stderr, "[  FAILED  ] %s.%s met %d X error(s) from requests of its own:\n%s", test.test_suite_name(), test.name(),
                          seen, vorn2::test::xerrors::ownErrorText().c_str());
            failed = true;
        }
    }

    bool failed = false;

private:
    int before = 0;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    PrivateHome home;
    vorn2::test::xerrors::install();
    auto* xErrorCheck = new OwnXErrorCheck;   // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append (xErrorCheck);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    return result != 0 || xErrorCheck->failed ? 1 : 0;
}
