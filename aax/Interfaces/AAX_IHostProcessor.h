// AAX_IHostProcessor: the host-visible chain of a host processor joined with the component base.
#pragma once

#include "AAX_IACFHostProcessor.h"
#include "CACFUnknown.h"

class AAX_IHostProcessorDelegate;

class AAX_IHostProcessor : public AAX_IACFHostProcessor_V2, public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()

    /** Maps an input range to the output range (slot 14). */
    virtual AAX_Result TranslateOutputBounds (int64_t iSrcStart, int64_t iSrcLength, int64_t& oDstStart, int64_t& oDstLength) = 0;
    /** Forwards to the host-processor delegate (slots 15 and 16). */
    virtual AAX_Result GetAudio (const float* const iAudioIns[], int32_t iAudioInCount, int64_t iLocation, int32_t* ioNumSamples) = 0;
    virtual int32_t GetSideChainInputNum() = 0;
};
