// Benchmarks of the window: opening the editor (with and without the film strips already decoded),
// one paint of the whole window at scale 1, one tick of the gain-curve display, and the share of one
// core that the window's timers take while the audio runs (a real window; needs an X display).
#include "BenchSupport.h"
#include "PluginEditor.h"
#include "WindowManagerAtoms.h"

#include "GainHistoryBuffer.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace juce
{
// The framework's message loop step: dispatches the next message, waiting for one if there is none
// (the blocking wait of a real host's loop, unlike runDispatchLoopUntil, which polls every 1 ms).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** Runs the message loop as a host's does, blocking between messages, for the given time. */
void runMessageLoopFor (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Every benchmark keeps the window's settings in a folder of its own, at scale 1. */
void useBenchmarkSettings()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vorn2-bench-settings", {}, false);
        f.createDirectory();
        f.getChildFile ("Vorn2.settings").replaceWithText ("<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1.0\"/></PROPERTIES>");
        return f;
    }();
    GuipluginAudioProcessorEditor::setSettingsFolderOverride (folder);
}

std::unique_ptr<GuipluginAudioProcessor> makeProcessor()
{
    useBenchmarkSettings();
    return std::unique_ptr<GuipluginAudioProcessor> (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
}

void closeEditor (GuipluginAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

void BM_OpenEditor (benchmark::State& state)
{
    const bool decodeEveryTime = state.range (0) != 0;
    auto processor = makeProcessor();

    for (auto _ : state)
    {
        state.PauseTiming();
        if (decodeEveryTime)
            juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        benchmark::DoNotOptimize (editor.get());

        state.PauseTiming();
        closeEditor (*processor, editor);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_OpenEditor)->ArgName ("decode")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);

void BM_PaintEditor (benchmark::State& state)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    editor->setSize (GuipluginAudioProcessorEditor::baseWidth, GuipluginAudioProcessorEditor::baseHeight);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    closeEditor (*processor, editor);
}
BENCHMARK (BM_PaintEditor)->Unit (benchmark::kMillisecond);

/** One display tick (average the history into 187 columns) and the repaint it asks for. */
void BM_DisplayTickAndPaint (benchmark::State& state)
{
    GainHistoryBuffer history;
    GuipluginAudioProcessorEditor::DynamicDisplay display (&history);
    display.stopTimer();
    display.setSize (187, 89);
    juce::Image image (juce::Image::ARGB, 187, 89, true, juce::SoftwareImageType());

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        history.push (0.5f); // so that every tick reads
        display.timerCallback();
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // 24 ticks a second, each taking the time of one iteration.
    state.counters["core_percent_at_24Hz"] = benchmark::Counter (24.0 * 100.0 * seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_DisplayTickAndPaint)->Unit (benchmark::kMicrosecond);

//==============================================================================
/** Made when the program starts, before the framework talks to the X server. */
const vorn2::x11::WindowManagerAtoms windowManagerAtoms;

double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** The window on the desktop at scale 1 for three seconds while a thread renders the audio in real
    time, the message loop blocking between messages as a host's does: the message thread's CPU time
    as a share of one core ("message_thread_core_percent": the display's 24 Hz and the meter strips'
    30 Hz ticks, the repaints they cause, and everything else the window and the processor's tree do
    there), the framework's other threads, and the audio thread. The X server's work lies outside the
    process. hidden:0 is the window as it is, the figure to hold against 2 %; hidden:1 hides the
    display, hidden:2 the meter, hidden:3 both (their timers then tick without repainting). */
void BM_WindowTimersShareOfOneCore (benchmark::State& state)
{
    const char* displayName = std::getenv ("DISPLAY");
    if (displayName == nullptr || *displayName == 0)
    {
        state.SkipWithError ("needs an X display (run under xvfb-run)");
        for (auto _ : state) {}
        return;
    }

    auto processor = makeProcessor();
    processor->prepareToPlay (vorn2::bench::sampleRate, 256);

    struct PlayHead : juce::AudioPlayHead
    {
        std::atomic<double> ppq { 0.0 };
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (ppq.load());
            info.setIsPlaying (true);
            return info;
        }
    } playHead;
    processor->setPlayHead (&playHead);

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        editor->setSize (GuipluginAudioProcessorEditor::baseWidth, GuipluginAudioProcessorEditor::baseHeight);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);

        // Variants that hide the display, the meter or both (their timers then tick without
        // repainting), to tell apart what each costs.
        const auto hidden = state.range (0);
        for (auto* child : editor->getChildren())
        {
            if (dynamic_cast<GuipluginAudioProcessorEditor::DynamicDisplay*> (child) != nullptr && (hidden & 1) != 0)
                child->setVisible (false);
            if (dynamic_cast<MeterComponent*> (child) != nullptr && (hidden & 2) != 0)
                child->setVisible (false);
        }

        runMessageLoopFor (std::chrono::milliseconds (500)); // settle: first paints, decoding

        std::atomic<bool> stop { false };
        std::atomic<double> audioCpu { 0.0 };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (7);
            const auto start = std::chrono::steady_clock::now();
            long long rendered = 0;
            const auto startCpu = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);

            while (! stop)
            {
                const auto due = (long long) (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() * vorn2::bench::sampleRate);
                while (rendered + 256 <= due)
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < 256; ++i)
                            buffer.setSample (c, i, random.nextFloat() - 0.5f);
                    const juce::ScopedLock lock (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                    rendered += 256;
                    playHead.ppq = playHead.ppq.load() + 256.0 / vorn2::bench::sampleRate * 2.0;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            audioCpu = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - startCpu;
        });

        const auto wallStart = std::chrono::steady_clock::now();
        const auto processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const auto messageThreadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        runMessageLoopFor (std::chrono::milliseconds (3000));
        const auto messageThreadCpu = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - messageThreadStart;
        stop = true;
        audio.join();
        const auto processCpu = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();

        state.counters["message_thread_core_percent"] = 100.0 * messageThreadCpu / wall;
        state.counters["other_threads_core_percent"] = 100.0 * (processCpu - audioCpu.load() - messageThreadCpu) / wall;
        state.counters["audio_core_percent"] = 100.0 * audioCpu.load() / wall;

        closeEditor (*processor, editor);
    }

    processor->setPlayHead (nullptr);
}
BENCHMARK (BM_WindowTimersShareOfOneCore)->ArgName ("hidden")->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
} // namespace
