#pragma once
// The window's scale lives in a settings file that every window on the machine reads (the window tests
// share it and run one at a time). A test program stores the scale it expects there for its whole run and
// puts back what was there before.
#include "PluginEditor.h"
#include "WindowSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn2::test
{
class RememberedScale : public testing::Environment
{
public:
    explicit RememberedScale (double scaleToStore) : scale (scaleToStore) {}

    void SetUp() override
    {
        // The all-users file as it is now: opening the settings saves it once where it can be saved, and
        // the window saves its scale there.
        file = GuipluginAudioProcessorEditor::getSettingsOptions().getDefaultFile();
        juce::MemoryBlock data;
        existed = file.existsAsFile() && file.loadFileAsData (data);
        previous.assign (static_cast<const char*> (data.getData()), static_cast<const char*> (data.getData()) + data.getSize());

        WindowSettings settings;
        auto& opened = GuipluginAudioProcessorEditor::openSettings (settings);
        opened.setValue ("sizeRatio", scale);
        ASSERT_TRUE (opened.saveIfNeeded()) << "cannot store the window scale in " << opened.getFile().getFullPathName();
    }

    void TearDown() override
    {
        if (existed)
            file.replaceWithData (previous.data(), previous.size());
        else
            file.deleteFile();   // where the user cannot save it, nothing was written there either
    }

    const double scale;

private:
    // gtest never deletes its environments: members the framework's leak checker counts would be
    // reported as leaks at exit, so the saved bytes are a plain vector.
    juce::File file;
    std::vector<char> previous;
    bool existed = false;
};
} // namespace vorn2::test
