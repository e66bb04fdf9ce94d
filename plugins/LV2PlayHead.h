// The LV2 host's transport as the processor's play head sees it.
//
// An LV2 host describes its transport with time:Position objects in the control sequence, and many
// hosts send one only when something changes (the transport starts or stops, a locate, a new tempo),
// leaving the plug-in to run the position on by itself. Hosts also differ in the fields they give: the
// position as time:beat, or as time:bar and time:barBeat with time:beatsPerBar. This play head keeps
// what the host said last and carries the position forward from block to block at the host's tempo
// and speed, so that the synced pump stays on the beat whichever way the host reports.
//
// Positions are kept in the host's beats (time:beatUnit notes) and reported in quarter notes, as the
// processor reads them. Until the host has sent a position there is none: the processor then takes
// the transport as stopped.
//
// Used by the framework's LV2 client in place of its own play head, which forgets the position at
// every block and reads time:beat only (see PatchLV2Client.cmake). Runs on the audio thread only:
// no allocation, no lock.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace vorn2::plugins
{
class LV2PlayHead : public juce::AudioPlayHead
{
public:
    LV2PlayHead (LV2_URID_Map mapFeature, double sampleRateIn)
        : parser (mapFeature),
          sampleRate (sampleRateIn > 0.0 && std::isfinite (sampleRateIn) ? sampleRateIn : 48000.0)
    {
    }

    /** The start of a block of numFrames frames: the position runs on over the previous block. */
    void beginBlock (uint32_t numFrames) noexcept
    {
        framesSinceAnchor += blockFrames;
        blockFrames = numFrames;
    }

    /** Takes in what a time:Position event of the block's control sequence says; other events are
        left alone. A field the host leaves out keeps its last value. */
    void readNewInfo (const LV2_Atom_Event* event) noexcept
    {
        if (event == nullptr || (event->body.type != mObject && event->body.type != mBlank))
            return;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != mPosition)
            return;

        const LV2_Atom* atomSpeed = nullptr;
        const LV2_Atom* atomBar = nullptr;
        const LV2_Atom* atomBarBeat = nullptr;
        const LV2_Atom* atomBeat = nullptr;
        const LV2_Atom* atomBeatUnit = nullptr;
        const LV2_Atom* atomBeatsPerBar = nullptr;
        const LV2_Atom* atomBeatsPerMinute = nullptr;

        LV2_Atom_Object_Query query[] { { mSpeed, &atomSpeed },
                                        { mBar, &atomBar },
                                        { mBarBeat, &atomBarBeat },
                                        { mBeat, &atomBeat },
                                        { mBeatUnit, &atomBeatUnit },
                                        { mBeatsPerBar, &atomBeatsPerBar },
                                        { mBeatsPerMinute, &atomBeatsPerMinute },
                                        LV2_ATOM_OBJECT_QUERY_END };
        lv2_atom_object_query (object, query);

        // The event's frame within the block; the block's start position is derived from it.
        const auto offset = static_cast<int64_t> (juce::jlimit<int64_t> (0, blockFrames, event->time.frames));
        const auto beatHere = beatsAt (offset);

        if (const auto v = finite (atomSpeed))
            speed = *v;
        if (const auto v = finite (atomBeatsPerMinute); v && *v > 0.0)
            beatsPerMinute = *v;
        if (const auto v = finite (atomBeatsPerBar); v && *v > 0.0)
            beatsPerBar = *v;
        if (const auto v = finite (atomBeatUnit); v && *v >= 1.0 && *v <= 256.0)
            beatUnit = static_cast<int> (*v);

        auto beat = beatHere;
        const auto bar = finite (atomBar);
        const auto barBeat = finite (atomBarBeat);

        if (const auto v = finite (atomBeat))
            beat = *v;
        else if (bar && barBeat && beatsPerBar)
            beat = *bar * *beatsPerBar + *barBeat;

        anchorBeat = beat;
        framesSinceAnchor = -offset;
        known = true;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! known)
            return {};

        PositionInfo info;
        const auto toQuarters = beatUnit ? 4.0 / *beatUnit : 1.0;
        const auto beat = beatsAt (0);

        if (beatsPerMinute)
            info.setBpm (*beatsPerMinute * toQuarters);

        info.setPpqPosition (beat * toQuarters);
        info.setIsPlaying (speed != 0.0);

        if (beatsPerBar && beatUnit)
            info.setTimeSignature (TimeSignature { static_cast<int> (*beatsPerBar), *beatUnit });

        if (beatsPerBar)
        {
            const auto bars = std::floor (beat / *beatsPerBar);

            if (std::abs (bars) < 1.0e15)
            {
                info.setBarCount (static_cast<int64_t> (bars));
                info.setPpqPositionOfLastBarStart (bars * *beatsPerBar * toQuarters);
            }
        }

        return info;
    }

private:
    /** The position, in the host's beats, `offset` frames into the current block. */
    double beatsAt (int64_t offset) const noexcept
    {
        // Whole frames since the host's last position, scaled once: a position that starts on a whole
        // number of frames per beat stays exact.
        const auto frames = static_cast<double> (framesSinceAnchor + offset);
        return anchorBeat + frames * (beatsPerMinute.value_or (120.0) * speed) / (60.0 * sampleRate);
    }

    /** A numeric atom's value when it is a finite number. */
    std::optional<double> finite (const LV2_Atom* atom) const noexcept
    {
        const auto value = parser.parseNumericAtom<double> (atom);

        if (value.hasValue() && std::isfinite (*value))
            return *value;

        return {};
    }

    juce::lv2_shared::NumericAtomParser parser;
    double sampleRate;

    bool known = false;                      // the host has sent a position
    double anchorBeat = 0.0;                 // the host's position at its last update, in its beats
    int64_t framesSinceAnchor = 0;           // frames from that update to the current block's start
    int64_t blockFrames = 0;                 // length of the current block
    double speed = 0.0;                      // 0: stopped, 1: playing
    std::optional<double> beatsPerMinute;    // in the host's beats
    std::optional<double> beatsPerBar;
    std::optional<int> beatUnit;

#define VORN2_URID(name, uri) const LV2_URID name = parser.map (uri);
    VORN2_URID (mObject, LV2_ATOM__Object)
    VORN2_URID (mBlank, LV2_ATOM__Blank)
    VORN2_URID (mPosition, LV2_TIME__Position)
    VORN2_URID (mSpeed, LV2_TIME__speed)
    VORN2_URID (mBar, LV2_TIME__bar)
    VORN2_URID (mBarBeat, LV2_TIME__barBeat)
    VORN2_URID (mBeat, LV2_TIME__beat)
    VORN2_URID (mBeatUnit, LV2_TIME__beatUnit)
    VORN2_URID (mBeatsPerBar, LV2_TIME__beatsPerBar)
    VORN2_URID (mBeatsPerMinute, LV2_TIME__beatsPerMinute)
#undef VORN2_URID
};
} // namespace vorn2::plugins
