/*
 * Implements a host-processor component that wraps a host interface in a controller and a
 * host-processor delegate, and also queries an effect-parameters interface from it. Initialize,
 * Uninitialize and the destructor all release these in the same order: effect parameters, then
 * delegate, then controller. InitOutputBounds records the source range and the destination range
 * that TranslateOutputBounds derives from it. The render and analyse callbacks either return
 * unimplemented or succeed without doing anything. GetAudio and GetSideChainInputNum forward to
 * the delegate when one exists.
 */
#include "AAX_CHostProcessor.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VController.h"
#include "AAX_VHostProcessorDelegate.h"

AAX_CHostProcessor::AAX_CHostProcessor() = default;

// Releases in the reverse order of creation, so the delegate and parameters never outlive the
// controller.
AAX_CHostProcessor::~AAX_CHostProcessor()
{
    mEffectParameters.Reset();
    mHostProcessorDelegate.reset();
    mController.reset();
}

acfResult AAX_CHostProcessor::InternalQueryInterface (const acfIID& iid, void** ppOut)
{
    // Both the V1 and V2 IDs are answered with this object's V2 interface; any other ID goes to
    // the base class.
    if (iid == IID_IAAXHostProcessorV1 || iid == IID_IAAXHostProcessorV2)
        return ACFAnswerOwnInterface<AAX_IACFHostProcessor_V2> (this, ppOut);
    return CACFUnknown::InternalQueryInterface (iid, ppOut);
}

AAX_Result AAX_CHostProcessor::Initialize (IACFUnknown* iController)
{
    // A repeated initialisation replaces what the earlier one built (and frees it).
    mEffectParameters.Reset();
    mHostProcessorDelegate.reset();
    // The controller wrapper is built even for a null iController, so Controller() is non-null
    // after this call while HostProcessorDelegate() stays null on the error path.
    mController.reset (new AAX_VController (iController));

    if (iController == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;

    mHostProcessorDelegate.reset (new AAX_VHostProcessorDelegate (iController));
    mEffectParameters.QueryFrom (iController, IID_IAAXEffectParametersV1);
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::Uninitialize()
{
    mEffectParameters.Reset();
    mHostProcessorDelegate.reset();
    mController.reset();
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::InitOutputBounds (int64_t iSrcStart, int64_t iSrcLength, int64_t* oDstStart, int64_t* oDstLength)
{
    // The outputs are checked before any state changes, so a null pointer leaves the stored bounds
    // as they were.
    if (oDstStart == nullptr || oDstLength == nullptr)
        return AAX_ERROR_PLUGIN_NULL_PARAMETER;

    mSrcStart = iSrcStart;
    mSrcLength = iSrcLength;
    // With the translation below, source start 1000 and length 48000 give destination start 1000
    // and length 48000.
    TranslateOutputBounds (iSrcStart, iSrcLength, *oDstStart, *oDstLength);
    mDstStart = *oDstStart;
    mDstLength = *oDstLength;
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::SetLocation (int64_t iSample)
{
    mLocation = iSample;
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::RenderAudio (const float* const[], int32_t, float* const[], int32_t, int32_t*) { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CHostProcessor::PreRender (int32_t, int32_t, int32_t) { return AAX_SUCCESS; }
AAX_Result AAX_CHostProcessor::PostRender() { return AAX_SUCCESS; }
AAX_Result AAX_CHostProcessor::AnalyzeAudio (const float* const[], int32_t, int32_t*) { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CHostProcessor::PreAnalyze (int32_t, int32_t) { return AAX_SUCCESS; }
AAX_Result AAX_CHostProcessor::PostAnalyze() { return AAX_SUCCESS; }
AAX_Result AAX_CHostProcessor::GetClipNameSuffix (int32_t, AAX_IString*) const { return AAX_ERROR_UNIMPLEMENTED; }

AAX_Result AAX_CHostProcessor::TranslateOutputBounds (int64_t iSrcStart, int64_t iSrcLength, int64_t& oDstStart, int64_t& oDstLength)
{
    // Identity mapping: the destination range equals the source range.
    oDstStart = iSrcStart;
    oDstLength = iSrcLength;
    return AAX_SUCCESS;
}

AAX_Result AAX_CHostProcessor::GetAudio (const float* const iAudioIns[], int32_t iAudioInCount, int64_t iLocation, int32_t* ioNumSamples)
{
    // Before initialisation there is no delegate: answer as a delegate without a host interface would.
    if (mHostProcessorDelegate == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mHostProcessorDelegate->GetAudio (iAudioIns, iAudioInCount, iLocation, ioNumSamples);
}

int32_t AAX_CHostProcessor::GetSideChainInputNum()
{
    // Reports 0 side-chain inputs until Initialize has created the delegate.
    return mHostProcessorDelegate != nullptr ? mHostProcessorDelegate->GetSideChainInputNum() : 0;
}

AAX_IController* AAX_CHostProcessor::Controller() const noexcept { return mController.get(); }
AAX_IHostProcessorDelegate* AAX_CHostProcessor::HostProcessorDelegate() const noexcept { return mHostProcessorDelegate.get(); }
