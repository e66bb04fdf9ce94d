// AAX_ITransport: the library's interface to the host's transport. Every query is const and may be made
// on the audio thread.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

// Each query writes its answer through pointer out-parameters and reports success or failure in
// the AAX_Result it returns.
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() {}

    virtual AAX_Result GetCurrentTempo (double* oTempo) const = 0;                                              // 1
    virtual AAX_Result GetCurrentMeter (int32_t* oMeterNumerator, int32_t* oMeterDenominator) const = 0;        // 2
    virtual AAX_Result IsTransportPlaying (bool* oIsPlaying) const = 0;                                         // 3
    // Dividing a tick position by the value from GetTicksPerQuarter gives quarter notes: with 960
    // ticks per quarter, a position of 1920 lies two quarters in.
    virtual AAX_Result GetCurrentTickPosition (int64_t* oTickPosition) const = 0;                               // 4
    virtual AAX_Result GetCurrentLoopPosition (bool* oLooping, int64_t* oLoopStartTick, int64_t* oLoopEndTick) const = 0; // 5
    virtual AAX_Result GetCurrentNativeSampleLocation (int64_t* oSampleLocation) const = 0;                    // 6
    // Unlike GetCurrentTickPosition, this and GetBarBeatPosition convert a sample location the
    // caller chooses, such as one from GetCurrentNativeSampleLocation.
    virtual AAX_Result GetCustomTickPosition (int64_t* oTickPosition, int64_t iSampleLocation) const = 0;       // 7
    virtual AAX_Result GetBarBeatPosition (int32_t* oBars, int32_t* oBeats, int64_t* oDisplayTicks, int64_t iSampleLocation) const = 0; // 8
    virtual AAX_Result GetTicksPerQuarter (uint32_t* oTicks) const = 0;                                         // 9
    virtual AAX_Result GetCurrentTicksPerBeat (uint32_t* oTicks) const = 0;                                     // 10
    virtual AAX_Result GetTimelineSelectionStartPosition (int64_t* oSampleLocation) const = 0;                  // 11
    // The offset here is an int32_t, while GetHDTimeCodeInfo gives an int64_t one.
    virtual AAX_Result GetTimeCodeInfo (AAX_EFrameRate* oFrameRate, int32_t* oOffset) const = 0;                // 12
    virtual AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) const = 0;    // 13
    // Reports through an int32_t, not the bool that IsTransportPlaying uses.
    virtual AAX_Result IsMetronomeEnabled (int32_t* oIsEnabled) const = 0;                                      // 14
    virtual AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) const = 0;          // 15
};
