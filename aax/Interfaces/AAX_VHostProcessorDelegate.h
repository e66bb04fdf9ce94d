// AAX_VHostProcessorDelegate: the wrapper over the host's host-processor delegate.
#pragma once

#include "ACFPtr.h"
#include "AAX_IHostProcessorDelegate.h"
#include "AAX_IACFHostProcessorDelegate.h"

/** Queries version 3 first (and lets versions 2 and 1 point to it), else version 2 (and lets version 1
    point to it), else version 1. */
class AAX_VHostProcessorDelegate : public AAX_IHostProcessorDelegate
{
public:
    explicit AAX_VHostProcessorDelegate (IACFUnknown* pUnknown);
    ~AAX_VHostProcessorDelegate() override;

    AAX_Result GetAudio (const float* const iAudioIns[], int32_t iAudioInCount, int64_t iLocation, int32_t* ioNumSamples) override;
    int32_t GetSideChainInputNum() override;
    AAX_Result ForceAnalyze() override;
    AAX_Result ForceProcess() override;

private:
    ACFPtr<AAX_IACFHostProcessorDelegate>    mIHostProcessorDelegate;
    ACFPtr<AAX_IACFHostProcessorDelegate_V2> mIHostProcessorDelegateV2;
    ACFPtr<AAX_IACFHostProcessorDelegate_V3> mIHostProcessorDelegateV3;
};
