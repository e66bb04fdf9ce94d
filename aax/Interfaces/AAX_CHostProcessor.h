// AAX_CHostProcessor: the base of an offline processor the host drives over a selection of audio.
#pragma once

#include "ACFPtr.h"
#include "AAX_IHostProcessor.h"

#include <memory>

// Forward declarations are enough because both types are held only through std::unique_ptr, and
// the out-of-line destructor lets those pointers be destroyed where the types are complete.
class AAX_IController;
class AAX_IHostProcessorDelegate;

/** Default behaviour only; a derived class overrides the processing hooks. Answers the two host-processor
    interface IDs with itself. */
class AAX_CHostProcessor : public AAX_IHostProcessor
{
public:
    AAX_CHostProcessor();
    ~AAX_CHostProcessor() override;

    acfResult InternalQueryInterface (const acfIID& iid, void** ppOut) override;

    AAX_Result Initialize (IACFUnknown* iController) override;                                                      // 3
    AAX_Result Uninitialize() override;                                                                             // 4
    // Writes the destination range through pointers, while TranslateOutputBounds below takes the
    // same source start and length but writes through references.
    AAX_Result InitOutputBounds (int64_t iSrcStart, int64_t iSrcLength, int64_t* oDstStart, int64_t* oDstLength) override; // 5
    AAX_Result SetLocation (int64_t iSample) override;                                                              // 6
    // ioWindowSize points to non-const, so the call can both read the window size and change it.
    AAX_Result RenderAudio (const float* const iAudioIns[], int32_t iAudioInCount, float* const iAudioOuts[],
                            int32_t iAudioOutCount, int32_t* ioWindowSize) override;                                // 7
    AAX_Result PreRender (int32_t iAudioInCount, int32_t iAudioOutCount, int32_t iWindowSize) override;             // 8
    AAX_Result PostRender() override;                                                                               // 9
    AAX_Result AnalyzeAudio (const float* const iAudioIns[], int32_t iAudioInCount, int32_t* ioWindowSize) override; // 10
    AAX_Result PreAnalyze (int32_t iAudioInCount, int32_t iWindowSize) override;                                    // 11
    AAX_Result PostAnalyze() override;                                                                              // 12
    AAX_Result GetClipNameSuffix (int32_t iMaxLength, AAX_IString* oString) const override;                         // 13
    AAX_Result TranslateOutputBounds (int64_t iSrcStart, int64_t iSrcLength, int64_t& oDstStart, int64_t& oDstLength) override; // 14
    AAX_Result GetAudio (const float* const iAudioIns[], int32_t iAudioInCount, int64_t iLocation, int32_t* ioNumSamples) override; // 15
    // Unlike its neighbours, this answers a plain count rather than an AAX_Result code.
    int32_t GetSideChainInputNum() override;                                                                        // 16

    AAX_IController* Controller() const noexcept;
    AAX_IHostProcessorDelegate* HostProcessorDelegate() const noexcept;
    // Answers the pointer that mEffectParameters holds, as AAX_CEffectDirectData does.
    IACFUnknown* EffectParameters() const noexcept { return mEffectParameters.Get(); }
    // These five return the stored fields directly, so each answers 0 until something assigns it,
    // since every field starts at 0.
    int64_t GetSrcStart() const noexcept { return mSrcStart; }
    int64_t GetSrcLength() const noexcept { return mSrcLength; }
    int64_t GetDstStart() const noexcept { return mDstStart; }
    int64_t GetDstLength() const noexcept { return mDstLength; }
    int64_t GetLocation() const noexcept { return mLocation; }

private:
    // The only owners of the two wrappers; each is deleted when this object is destroyed or its
    // pointer is reset.
    std::unique_ptr<AAX_IController> mController;
    std::unique_ptr<AAX_IHostProcessorDelegate> mHostProcessorDelegate;
    ACFPtr<IACFUnknown> mEffectParameters;
    // Source range, destination range and current location, all starting at 0; the getters above
    // return them unchanged.
    int64_t mSrcStart = 0;
    int64_t mSrcLength = 0;
    int64_t mDstStart = 0;
    int64_t mDstLength = 0;
    int64_t mLocation = 0;
};
