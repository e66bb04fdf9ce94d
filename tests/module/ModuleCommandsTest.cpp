// What the vorn2 command does with the module: render, the registration check and the window.
#include "ModuleCommands.h"
#include "ModuleTestSupport.h"

#include <cstdlib>
#include <set>
#include <sstream>

using namespace vorn2;

namespace
{
// The job every test starts from: the real module and four switches and settings; tests change
// their own copy.
testhost::ModuleRenderJob jobFor (int channels, int blockSize)
{
    testhost::ModuleRenderJob job;
    job.modulePath = VORN2_MODULE_PATH;
    job.channels = channels;
    job.blockSize = blockSize;
    job.settings = { { "FlushOn", 1.0 }, { "FlushSyncOn", 1.0 }, { "FlushDepth", 0.9 }, { "CompOn", 1.0 } };
    return job;
}

// The output is sized like the input and returned even when the render fails; result carries ok,
// error and any saved state.
juce::AudioBuffer<float> render (const testhost::ModuleRenderJob& job, const juce::AudioBuffer<float>& input, testhost::ModuleRenderResult& result)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    result = testhost::renderWithModule (job, input.getArrayOfReadPointers(), output.getArrayOfWritePointers(), input.getNumSamples());
    return output;
}
}

TEST (ModuleCommands, RenderGivesTheProcessorsSamplesAndALoadableState)
{
    const auto input = moduletest::makeSignal (2, 96000, 48000.0);
    // 700 is not a power of two, and 96000 samples make 137 blocks of 700 and one of 100.
    auto job = jobFor (2, 700);
    job.wantStateOut = true;
    testhost::ModuleRenderResult result;
    const auto output = render (job, input, result);
    ASSERT_TRUE (result.ok) << result.error;

    // Copied into a map because renderDirect takes its settings in that form.
    std::map<std::string, double> settings (job.settings.begin(), job.settings.end());
    moduletest::expectIdentical (output, moduletest::renderDirect (input, 48000.0, 700, settings));

    // The saved state, restored without settings, renders the same again.
    ASSERT_FALSE (result.stateOut.empty());
    auto restoredJob = jobFor (2, 700);
    // With no settings, the restored state alone decides the parameters, so an identical render
    // proves it held them.
    restoredJob.settings.clear();
    // A pointer into result, which must outlive the second render.
    restoredJob.stateIn = &result.stateOut;
    testhost::ModuleRenderResult again;
    const auto restored = render (restoredJob, input, again);
    ASSERT_TRUE (again.ok) << again.error;
    moduletest::expectIdentical (restored, output);
}

TEST (ModuleCommands, RenderWithTheHostBypassPassesTheSignal)
{
    const auto input = moduletest::makeSignal (1, 20000, 48000.0);
    auto job = jobFor (1, 512);
    job.bypass = true;
    testhost::ModuleRenderResult result;
    const auto output = render (job, input, result);
    ASSERT_TRUE (result.ok) << result.error;
    moduletest::expectIdentical (output, input);
}

TEST (ModuleCommands, RenderRefusesBadRequestsWithOneLine)
{
    const auto input = moduletest::makeSignal (2, 4096, 48000.0);
    struct Case { const char* what; testhost::ModuleRenderJob job; };
    auto unknown = jobFor (2, 512);
    unknown.settings = { { "NoSuchParameter", 0.5 } };
    auto missing = jobFor (2, 512);
    missing.modulePath = "/nonexistent/Vorn2.aaxdll";
    auto threeChannels = jobFor (2, 512);
    threeChannels.channels = 3;
    const std::vector<uint8_t> notAState { 'x', 'y', 'z' };
    auto badState = jobFor (2, 512);
    badState.stateIn = &notAState;
    // Each bad job is a copy of a good one with a single thing wrong, so its failure can only come
    // from that change.
    for (const Case& c : { Case { "unknown parameter", unknown }, Case { "missing module", missing },
                           Case { "three channels", threeChannels }, Case { "not a state file", badState } })
    {
        SCOPED_TRACE (c.what);
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        // Cleared so the magnitude check shows nothing was written on failure.
        output.clear();
        const auto result = testhost::renderWithModule (c.job, input.getArrayOfReadPointers(), output.getArrayOfWritePointers(), input.getNumSamples());
        EXPECT_FALSE (result.ok);
        EXPECT_FALSE (result.error.empty());
        // The error must fit on one line.
        EXPECT_EQ (result.error.find ('\n'), std::string::npos);
        EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f);   // nothing rendered
    }
}

TEST (ModuleCommands, RegistrationCheckPassesForTheRealModule)
{
    std::ostringstream out, err;
    // Both streams are printed on failure; out must hold no MISMATCH line and the effect-ID line
    // marked ok, and err must stay empty.
    EXPECT_EQ (testhost::checkModuleAgainstExternalInterfaces (VORN2_MODULE_PATH, out, err), 0) << out.str() << err.str();
    EXPECT_EQ (out.str().find ("MISMATCH"), std::string::npos);
    EXPECT_NE (out.str().find ("ok        effect ID com.Morvenlabs.Vorn2"), std::string::npos);
    EXPECT_TRUE (err.str().empty());
}

TEST (ModuleCommands, ShowPutsTheDrawnEditorIntoARealWindow)
{
    // Without DISPLAY there is no X server for the window.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X server (the test command runs the tests under Xvfb)";
    const auto loop = moduletest::makeSignal (2, 48000, 48000.0);
    testhost::ModuleShowJob job;
    job.modulePath = VORN2_MODULE_PATH;
    job.seconds = 1.0;
    job.capture = true;
    // Raw pointers into loop, which stays alive until the end of the test.
    job.loop = loop.getArrayOfReadPointers();
    job.loopSamples = loop.getNumSamples();
    const auto result = testhost::showWithModule (job);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_GT (result.width, 100);
    EXPECT_GT (result.height, 100);
    // The captured picture must cover the whole window, neither cropped nor padded.
    ASSERT_EQ (result.pictureWidth, result.width);
    ASSERT_EQ (result.pictureHeight, result.height);
    // The editor drew something: the picture is not one colour.
    std::set<uint32_t> colours (result.pixels.begin(), result.pixels.end());
    // More than 16 distinct pixel values rules out a blank or flat-filled window.
    EXPECT_GT (colours.size(), 16u);
}
