// The host's transport interface, three versions.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "ACFUnknown.h"

/** Version 1: slots 3 to 12. */
class AAX_IACFTransport : public IACFUnknown
{
public:
    // Slots follow declaration order after IACFUnknown's 0 to 2. Each value comes back through an
    // out pointer, and the return carries only the result code.
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentTempo (double* oTempo) = 0;                                    // 3
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentMeter (int32_t* oMeterNumerator, int32_t* oMeterDenominator) = 0; // 4
    virtual AAX_Result ACFMETHODCALLTYPE IsTransportPlaying (bool* oIsPlaying) = 0;                               // 5
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentTickPosition (int64_t* oTickPosition) = 0;                     // 6
    // One call answers the loop flag together with the loop start and end ticks.
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentLoopPosition (bool* oLooping, int64_t* oLoopStartTick, int64_t* oLoopEndTick) = 0; // 7
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentNativeSampleLocation (int64_t* oSampleLocation) = 0;          // 8
    // Unlike slot 6, this call and the next take a sample location as their last input instead of
    // using the current position.
    virtual AAX_Result ACFMETHODCALLTYPE GetCustomTickPosition (int64_t* oTickPosition, int64_t iSampleLocation) = 0; // 9
    virtual AAX_Result ACFMETHODCALLTYPE GetBarBeatPosition (int32_t* oBars, int32_t* oBeats, int64_t* oDisplayTicks, int64_t iSampleLocation) = 0; // 10
    // Ticks are unsigned 32-bit counts here, while tick positions elsewhere in the interface are
    // signed 64-bit values.
    virtual AAX_Result ACFMETHODCALLTYPE GetTicksPerQuarter (uint32_t* oTicks) = 0;                               // 11
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentTicksPerBeat (uint32_t* oTicks) = 0;                           // 12
protected:
    ~AAX_IACFTransport() = default;
};

/** Version 2: slots 13 to 16. */
class AAX_IACFTransport_V2 : public AAX_IACFTransport
{
public:
    // Version 2 begins at slot 13, directly after version 1's last method, so version 1 slots are
    // unchanged.
    virtual AAX_Result ACFMETHODCALLTYPE GetTimelineSelectionStartPosition (int64_t* oSampleLocation) = 0;       // 13
    // The frame rate uses the AAX_EFrameRate enum from AAX_Enums.h, which is included for these
    // version 2 and 3 out types.
    virtual AAX_Result ACFMETHODCALLTYPE GetTimeCodeInfo (AAX_EFrameRate* oFrameRate, int32_t* oOffset) = 0;      // 14
    virtual AAX_Result ACFMETHODCALLTYPE GetFeetFramesInfo (AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) = 0; // 15
    // The flag is an int32_t out value, not a bool as in slot 5.
    virtual AAX_Result ACFMETHODCALLTYPE IsMetronomeEnabled (int32_t* oIsEnabled) = 0;                            // 16
protected:
    ~AAX_IACFTransport_V2() = default;
};

/** Version 3: slot 17. */
class AAX_IACFTransport_V3 : public AAX_IACFTransport_V2
{
public:
    // The only version 3 method, at slot 17. It answers the frame rate and an offset widened to
    // int64_t, where slot 14 answers an int32_t offset.
    virtual AAX_Result ACFMETHODCALLTYPE GetHDTimeCodeInfo (AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) = 0; // 17
protected:
    ~AAX_IACFTransport_V3() = default;
};
