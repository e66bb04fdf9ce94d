// The host-visible interface of an offline host processor, two versions.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

class AAX_IString;

/** Version 1: slots 3 to 12. */
class AAX_IACFHostProcessor : public IACFUnknown
{
public:
    // Declaration order fixes each method's vtable slot, as the trailing numbers record. Slots 0
    // to 2 are the three IACFUnknown operations. Moving, removing or inserting a method here
    // shifts every later slot that a host calls by position.
    virtual AAX_Result Initialize (IACFUnknown* iController) = 0;                                                   // 3
    virtual AAX_Result Uninitialize() = 0;                                                                          // 4
    // The source range goes in by value, and the destination range comes back through the two out
    // pointers.
    virtual AAX_Result InitOutputBounds (int64_t iSrcStart, int64_t iSrcLength, int64_t* oDstStart, int64_t* oDstLength) = 0; // 5
    virtual AAX_Result SetLocation (int64_t iSample) = 0;                                                           // 6
    // Buffers are arrays of channel pointers with their counts. The window size is passed by
    // pointer so that the callee can write a changed size back.
    virtual AAX_Result RenderAudio (const float* const iAudioIns[], int32_t iAudioInCount, float* const iAudioOuts[],
                                    int32_t iAudioOutCount, int32_t* ioWindowSize) = 0;                             // 7
    virtual AAX_Result PreRender (int32_t iAudioInCount, int32_t iAudioOutCount, int32_t iWindowSize) = 0;          // 8
    virtual AAX_Result PostRender() = 0;                                                                            // 9
    virtual AAX_Result AnalyzeAudio (const float* const iAudioIns[], int32_t iAudioInCount, int32_t* ioWindowSize) = 0; // 10
    virtual AAX_Result PreAnalyze (int32_t iAudioInCount, int32_t iWindowSize) = 0;                                 // 11
    virtual AAX_Result PostAnalyze() = 0;                                                                           // 12
protected:
    // Protected and non-virtual, so code holding only this interface cannot delete the object
    // through it.
    ~AAX_IACFHostProcessor() = default;
};

/** Version 2: slot 13. */
class AAX_IACFHostProcessor_V2 : public AAX_IACFHostProcessor
{
public:
    // Declared after every version 1 method, it takes the next slot, 13, and leaves slots 3 to 12
    // where a version 1 caller expects them.
    virtual AAX_Result GetClipNameSuffix (int32_t iMaxLength, AAX_IString* oString) const = 0;                      // 13
protected:
    ~AAX_IACFHostProcessor_V2() = default;
};
