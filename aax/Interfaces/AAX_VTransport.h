// AAX_VTransport: the transport wrapper over the host's transport interfaces.
#pragma once

#include "ACFPtr.h"
#include "AAX_ITransport.h"
#include "AAX_IACFTransport.h"

// Wraps the host's transport behind AAX_ITransport. Each query writes its answer through
// out-pointers and reports success as an AAX_Result, so callers check the result before using the
// outputs.
class AAX_VTransport : public AAX_ITransport
{
public:
    explicit AAX_VTransport (IACFUnknown* pUnknown);
    // The three ACFPtr members release their host references after this destructor's body runs.
    ~AAX_VTransport() override;

    AAX_Result GetCurrentTempo (double* oTempo) const override;
    AAX_Result GetCurrentMeter (int32_t* oMeterNumerator, int32_t* oMeterDenominator) const override;
    AAX_Result IsTransportPlaying (bool* oIsPlaying) const override;
    AAX_Result GetCurrentTickPosition (int64_t* oTickPosition) const override;
    AAX_Result GetCurrentLoopPosition (bool* oLooping, int64_t* oLoopStartTick, int64_t* oLoopEndTick) const override;
    AAX_Result GetCurrentNativeSampleLocation (int64_t* oSampleLocation) const override;
    // Unlike the current-position queries, this method and GetBarBeatPosition take the sample
    // location to convert as an input.
    AAX_Result GetCustomTickPosition (int64_t* oTickPosition, int64_t iSampleLocation) const override;
    AAX_Result GetBarBeatPosition (int32_t* oBars, int32_t* oBeats, int64_t* oDisplayTicks, int64_t iSampleLocation) const override;
    AAX_Result GetTicksPerQuarter (uint32_t* oTicks) const override;
    AAX_Result GetCurrentTicksPerBeat (uint32_t* oTicks) const override;
    AAX_Result GetTimelineSelectionStartPosition (int64_t* oSampleLocation) const override;
    AAX_Result GetTimeCodeInfo (AAX_EFrameRate* oFrameRate, int32_t* oOffset) const override;
    AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) const override;
    AAX_Result IsMetronomeEnabled (int32_t* oIsEnabled) const override;
    AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) const override;

private:
    // Versions 1, 2 and 3 of the host transport, each held in its own ACFPtr with its own
    // reference.
    ACFPtr<AAX_IACFTransport>    mITransport;
    ACFPtr<AAX_IACFTransport_V2> mITransportV2;
    ACFPtr<AAX_IACFTransport_V3> mITransportV3;
};
