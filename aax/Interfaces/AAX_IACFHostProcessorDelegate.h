// The host's delegate of an offline host processor, three versions.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

/** Version 1: slots 3 and 4. */
class AAX_IACFHostProcessorDelegate : public IACFUnknown
{
public:
    // Slots follow declaration order after IACFUnknown's slots 0 to 2. The sample count is passed
    // by pointer so that the callee can write a different count back.
    virtual AAX_Result ACFMETHODCALLTYPE GetAudio (const float* const iAudioIns[], int32_t iAudioInCount,
                                                   int64_t iLocation, int32_t* ioNumSamples) = 0;  // 3
    // Answers a plain count rather than an AAX_Result, so it has no separate error code.
    virtual int32_t    ACFMETHODCALLTYPE GetSideChainInputNum() = 0;                              // 4
protected:
    ~AAX_IACFHostProcessorDelegate() = default;
};

/** Version 2: slot 5. */
class AAX_IACFHostProcessorDelegate_V2 : public AAX_IACFHostProcessorDelegate
{
public:
    // Each later version adds one method at the next slot, so a V3 pointer still serves callers of
    // V1 or V2 at their slots.
    virtual AAX_Result ACFMETHODCALLTYPE ForceAnalyze() = 0;                                      // 5
protected:
    ~AAX_IACFHostProcessorDelegate_V2() = default;
};

/** Version 3: slot 6. */
class AAX_IACFHostProcessorDelegate_V3 : public AAX_IACFHostProcessorDelegate_V2
{
public:
    virtual AAX_Result ACFMETHODCALLTYPE ForceProcess() = 0;                                      // 6
protected:
    ~AAX_IACFHostProcessorDelegate_V3() = default;
};
