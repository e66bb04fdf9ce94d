#pragma once

// What the window tests share: a private HOME and settings folder per test, a bare X server made
// usable, the framework's assertion output watched, the message loop run until a condition holds,
// and a check that runs one test in a child process so that the framework's leak report (printed
// when a process ends) can fail it.
#include "ScopedHome.h"
#include "PluginEditor.h"
#include "WindowManagerAtoms.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace vorn2::test
{
/** A new empty folder that no other test process can be given at the same time (made with mkdtemp:
    picking a name that does not exist yet and then creating it would race between processes). */
inline juce::File freshFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (juce::String (pattern));
}

/** Captures what the process writes to stderr (where the framework's debug build reports failed
    assertions) while it lives, and hands it on to the real stderr when it goes. */
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush (stderr);
        file = std::tmpfile();
        saved = ::dup (STDERR_FILENO);
        if (file != nullptr && saved >= 0)
            ::dup2 (::fileno (file), STDERR_FILENO);
    }

    ~StderrCapture()
    {
        const auto text = stop();
        std::fputs (text.toRawUTF8(), stderr);
        if (file != nullptr)
            std::fclose (file);
    }

    /** Everything captured so far; capturing ends. */
    juce::String stop()
    {
        if (saved >= 0)
        {
            std::fflush (stderr);
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);
            saved = -1;

            std::rewind (file);
            char buffer[4096];
            size_t n;
            while ((n = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
                captured += juce::String::fromUTF8 (buffer, (int) n);
        }
        return captured;
    }

private:
    std::FILE* file = nullptr;
    int saved = -1;
    juce::String captured;
};

/** The framework's failed assertions and leak reports in `text`, one per line. */
inline juce::String frameworkComplaints (const juce::String& text)
{
    juce::StringArray lines, complaints;
    lines.addLines (text);
    for (const auto& line : lines)
        if (line.contains ("JUCE Assertion failure") || line.contains ("Leaked objects detected"))
            complaints.add (line);
    return complaints.joinIntoString ("\n");
}

/** Runs the message loop until `done` holds or `timeoutMs` has passed; returns `done()`. */
inline bool runUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done() && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the disabled test `testName` (Suite.DISABLED_Name) of this program in a child process with the
    same environment and returns what it printed and whether it passed. The child's output includes
    the framework's leak report, which only appears when a process ends. */
struct ChildRun
{
    bool passed = false;
    juce::String output;
};

inline ChildRun runInChildProcess (const juce::String& testName)
{
    char path[4096] = {};
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    ChildRun run;
    if (length <= 0)
        return run;

    juce::ChildProcess child;
    const juce::StringArray args { juce::String (path), "--gtest_also_run_disabled_tests", "--gtest_filter=" + testName };
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.passed = child.getExitCode() == 0 && run.output.contains ("[  PASSED  ] 1 test");
    return run;
}

/** Sets `id` as the host does, from whichever thread calls it. */
inline void setParameter (GuipluginAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

inline float parameterValue (GuipluginAudioProcessor& processor, const juce::String& id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

/** A fresh HOME (so a fresh preset folder) and a settings folder of its own for each test, with the
    bare X server made usable. The processor is built on demand, after the test has laid out files.
    A framework assertion anywhere in the test, its tear-down included, fails it. */
class EditorTestBase : public testing::Test
{
protected:
    void SetUp() override
    {
        assertionWatch = std::make_unique<StderrCapture>();
        home = freshFolder ("vorn2-editor-home");
        scopedHome = std::make_unique<ScopedHome> (home);
        settingsFolder = home.getChildFile ("settings");
        GuipluginAudioProcessorEditor::setSettingsFolderOverride (settingsFolder);
        presetFolder = PresetManager::presetDirectory();
        ASSERT_TRUE (presetFolder.isAChildOf (home)) << presetFolder.getFullPathName();
    }

    void TearDown() override
    {
        closeEditor();
        ownedProcessor.reset();
        GuipluginAudioProcessorEditor::setSettingsFolderOverride ({});
        scopedHome.reset();
        home.deleteRecursively();

        EXPECT_EQ (frameworkComplaints (assertionWatch->stop()), "");
        assertionWatch.reset();
    }

    GuipluginAudioProcessor& getProcessor()
    {
        if (ownedProcessor == nullptr)
            ownedProcessor.reset (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
        return *ownedProcessor;
    }

    GuipluginAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<GuipluginAudioProcessorEditor*> (getProcessor().createEditorIfNeeded()));
        return *editor;
    }

    /** Deletes the editor as the framework's wrapper does. */
    void closeEditor()
    {
        if (editor != nullptr)
        {
            ownedProcessor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    juce::File settingsFile() const { return settingsFolder.getChildFile ("Vorn2.settings"); }

    void writeSizeRatio (const juce::String& text)
    {
        ASSERT_TRUE (settingsFolder.createDirectory());
        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "sizeRatio");
        value->setAttribute ("val", text);
        ASSERT_TRUE (root.writeTo (settingsFile()));
    }

    std::optional<juce::String> storedSizeRatio() const
    {
        if (auto xml = juce::parseXML (settingsFile()))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == "sizeRatio")
                    return value->getStringAttribute ("val");
        return std::nullopt;
    }

    template <typename ComponentType = juce::Component>
    ComponentType* child (const juce::String& name)
    {
        for (auto* c : editor->getChildren())
            if (c->getName() == name)
                return dynamic_cast<ComponentType*> (c);
        return nullptr;
    }

    inline static vorn2::x11::WindowManagerAtoms windowManagerAtoms;
    std::unique_ptr<StderrCapture> assertionWatch;
    juce::File home, settingsFolder, presetFolder;
    std::unique_ptr<ScopedHome> scopedHome;
    std::unique_ptr<GuipluginAudioProcessor> ownedProcessor;
    std::unique_ptr<GuipluginAudioProcessorEditor> editor;
};
} // namespace vorn2::test
