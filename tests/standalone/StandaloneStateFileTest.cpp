// "Load a saved state..." of the standalone application: whatever file the user picks, only a regular
// file no larger than a state is read, once, and a refused one changes nothing.
#include "StandaloneStateFile.h"

#include "ParameterIDs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <sys/stat.h>


namespace
{
using namespace std::chrono_literals;

std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

juce::RangedAudioParameter& depthOf (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == ParameterIDs::flushDepth.toString())
                return *ranged;

    throw std::runtime_error ("no FlushDepth parameter");
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** A state saved with "Save current state..." from a processor whose depth was moved off its default. */
juce::MemoryBlock savedStateWithDepth (float normalisedDepth)
{
    auto processor = makeProcessor();
    depthOf (*processor).setValueNotifyingHost (normalisedDepth);
    return stateOf (*processor);
}

class StandaloneStateFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("vorn2-state-file");
        ASSERT_TRUE (folder.createDirectory());
        processor = makeProcessor();
        before = stateOf (*processor);
        ASSERT_NE (depthOf (*processor).getValue(), movedDepth);
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Loads `file` on another thread, so that a load that blocks fails the test instead of hanging it. */
    std::optional<juce::String> loadWithoutHanging (const juce::File& file)
    {
        auto loading = std::async (std::launch::async, [&] { return StandaloneStateFile::load (*processor, file); });

        if (loading.wait_for (10s) != std::future_status::ready)
        {
            ADD_FAILURE() << "loading " << file.getFullPathName() << " blocks";
            std::terminate();   // the thread cannot be stopped
        }

        return loading.get();
    }

    static constexpr float movedDepth = 0.25f;
    juce::File folder;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::MemoryBlock before;
};

TEST_F (StandaloneStateFileTest, restores_a_saved_state_and_takes_one_padded_up_to_the_limit)
{
    const auto saved = savedStateWithDepth (movedDepth);

    for (const auto size : { saved.getSize(), StandaloneStateFile::maxBytes })
    {
        SCOPED_TRACE (std::to_string (size) + " bytes");
        auto content = saved;
        content.setSize (size, true);   // what follows the state's own length is not read
        const auto file = folder.getChildFile ("saved-" + std::to_string (size) + ".state");
        ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));

        processor = makeProcessor();
        EXPECT_EQ (loadWithoutHanging (file), std::nullopt);
        EXPECT_FLOAT_EQ (depthOf (*processor).getValue(), movedDepth);
    }
}

TEST_F (StandaloneStateFileTest, refuses_what_is_no_small_regular_file_with_a_reason_and_changes_nothing)
{
    // Each would restore the moved depth if it were read.
    const auto saved = savedStateWithDepth (movedDepth);

    const auto fifo = folder.getChildFile ("fifo.state");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto oversized = folder.getChildFile ("oversized.state");
    {
        auto content = saved;
        content.setSize (StandaloneStateFile::maxBytes + 1, true);
        ASSERT_TRUE (oversized.replaceWithData (content.getData(), content.getSize()));
    }

    const auto subfolder = folder.getChildFile ("folder.state");
    ASSERT_TRUE (subfolder.createDirectory());
    const auto empty = folder.getChildFile ("empty.state");
    ASSERT_TRUE (empty.create());

    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] {
        { fifo, "it is not a regular file" },
        { juce::File ("/dev/zero"), "it is not a regular file" },
        { oversized, "it is larger than 1048585 bytes" },
        { subfolder, "it is a folder" },
        { empty, "it is empty" },
        { folder.getChildFile ("missing.state"), "no such file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName().toStdString());
        const auto problem = loadWithoutHanging (c.file);
        ASSERT_TRUE (problem.has_value());
        EXPECT_EQ (*problem, c.reason);
        EXPECT_EQ (stateOf (*processor), before);
    }
}
} // namespace
