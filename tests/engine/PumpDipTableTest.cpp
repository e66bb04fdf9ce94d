// The README's table of how deep the pump dips at each division and tempo is made here, from the
// pump stage itself, so that it cannot drift from the sound: the test computes the table and compares
// it with the README's, printing the table as it should stand when they differ.
#include "EngineFixtures.h"
#include "ParameterIDs.h"
#include "Pumper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace vorn2::test;

namespace
{
struct Extremes
{
    float lowest, highest;
};

/** The lowest and highest gain the pump stage applies to the middle band, with depth 1 and the other
    parameters at their defaults, synced to a playing transport at `bpm`: measured on a band of ones
    over 4 s (two cycles of the longest division here) after 4 s of settling. */
Extremes pumpExtremes (const juce::String& division, double bpm, double sampleRate)
{
    constexpr int blockSize = 512;
    auto processor = makeProcessor();
    setParameter (*processor, ParameterIDs::flushDepth.toString(), 1.0f);
    setParameter (*processor, ParameterIDs::flushSyncOn.toString(), 1.0f);
    setParameter (*processor, ParameterIDs::timeRateSync.toString(), (float) rateDivisions.indexOf (division));

    double hostBpm = bpm;
    float ppqPosition = 0.0f;
    bool isPlaying = true;
    Pumper pump (processor->getValueTreeState(), &hostBpm, &ppqPosition, &isPlaying);
    pump.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    juce::AudioBuffer<float> band (2, blockSize);
    const auto settle = (long long) (4.0 * sampleRate), total = (long long) (8.0 * sampleRate);
    Extremes extremes { 1.0f, 1.0f };
    bool measuring = false;

    for (long long done = 0; done < total; done += blockSize)
    {
        // As the processor does: the host position, in quarter notes, held in single precision.
        ppqPosition = static_cast<float> ((double) done * bpm / 60.0 / sampleRate);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (band.getWritePointer (channel), 1.0f, blockSize);

        juce::dsp::AudioBlock<float> block (band);
        pump.process (juce::dsp::ProcessContextReplacing<float> (block));

        if (done >= settle)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (band.getReadPointer (0), blockSize);
            extremes = measuring ? Extremes { std::min (extremes.lowest, range.getStart()), std::max (extremes.highest, range.getEnd()) }
                                 : Extremes { range.getStart(), range.getEnd() };
            measuring = true;
        }
    }

    return extremes;
}

std::string decibels (float gain, bool signedAlways)
{
    if (gain < 0.0f)
        return "crosses 0";
    if (gain == 0.0f)
        return "silence";
    char text[32];
    const auto db = 20.0 * std::log10 ((double) gain);
    std::snprintf (text, sizeof (text), signedAlways ? "%+.1f" : "%.1f", std::abs (db) < 0.05 ? 0.0 : db);
    return text;
}

/** The table as the README holds it. */
std::string dipTable()
{
    std::string table = "| division | BPM | deepest dip at 44.1 kHz (dB) | deepest dip at 48 kHz (dB) | highest at 44.1 kHz (dB) | highest at 48 kHz (dB) |\n"
                        "|---|---|---|---|---|---|\n";

    for (const char* division : { "1", "1/2", "1/4", "1/8", "1/16", "1/32" })
        for (const double bpm : { 120.0, 121.0 })
        {
            const auto at44 = pumpExtremes (division, bpm, 44100.0), at48 = pumpExtremes (division, bpm, 48000.0);
            table += std::string ("| ") + division + " | " + std::to_string ((int) bpm) + " | " + decibels (at44.lowest, false) + " | "
                     + decibels (at48.lowest, false) + " | " + decibels (at44.highest, true) + " | " + decibels (at48.highest, true) + " |\n";
        }

    return table;
}
} // namespace

TEST (PumpDipTable, TheReadmeHoldsTheTableTheEngineMakes)
{
    const auto table = dipTable();
    const auto readme = juce::File (VORN2_SOURCE_DIR).getChildFile ("README.md").loadFileAsString().toStdString();
    ASSERT_FALSE (readme.empty()) << "no README.md in " << VORN2_SOURCE_DIR;
    EXPECT_NE (readme.find (table), std::string::npos) << "README.md should hold, as it stands:\n" << table;
}
