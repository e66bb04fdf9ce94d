// AAX_IHostProcessorDelegate: the library's interface to the host's delegate of a host processor.
#pragma once

#include "AAX.h"

class AAX_IHostProcessorDelegate
{
public:
    virtual ~AAX_IHostProcessorDelegate() {}

    /** Reads audio of the selection; AAX_ERROR_NULL_OBJECT without version 1. */
    virtual AAX_Result GetAudio (const float* const iAudioIns[], int32_t iAudioInCount, int64_t iLocation, int32_t* ioNumSamples) = 0; // 1
    /** The side-chain input index; 0 without version 1. */
    virtual int32_t GetSideChainInputNum() = 0;                                                           // 2
    virtual AAX_Result ForceAnalyze() = 0;                                                                // 3
    virtual AAX_Result ForceProcess() = 0;                                                                // 4
};
