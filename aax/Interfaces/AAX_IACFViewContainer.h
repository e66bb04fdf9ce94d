// The host's view container of the plug-in window, two versions.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

/** Version 1: slots 3 to 9. */
class AAX_IACFViewContainer : public IACFUnknown
{
public:
    // GetType and GetPtr are the only methods here that answer a value directly instead of an
    // AAX_Result.
    virtual int32_t    ACFMETHODCALLTYPE GetType() = 0;                                                           // 3
    virtual void*      ACFMETHODCALLTYPE GetPtr() = 0;                                                            // 4
    virtual AAX_Result ACFMETHODCALLTYPE GetModifiers (uint32_t* oModifiers) = 0;                                 // 5
    virtual AAX_Result ACFMETHODCALLTYPE SetViewSize (const AAX_Point& iSize) = 0;                                // 6
    // The mouse handlers come as a down, drag and up triple for one parameter ID, each with a
    // modifier bit mask.
    virtual AAX_Result ACFMETHODCALLTYPE HandleParameterMouseDown (AAX_CParamID iParamID, uint32_t iModifiers) = 0; // 7
    virtual AAX_Result ACFMETHODCALLTYPE HandleParameterMouseDrag (AAX_CParamID iParamID, uint32_t iModifiers) = 0; // 8
    virtual AAX_Result ACFMETHODCALLTYPE HandleParameterMouseUp (AAX_CParamID iParamID, uint32_t iModifiers) = 0;   // 9
protected:
    ~AAX_IACFViewContainer() = default;
};

/** Version 2: slots 10 to 12. */
class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer
{
public:
    // The version 2 handlers take an array of parameter IDs. The array must hold at least
    // iNumOfParams entries.
    virtual AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseDown (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) = 0; // 10
    virtual AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseDrag (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) = 0; // 11
    virtual AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseUp (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) = 0;   // 12
protected:
    // Protected and non-virtual, so callers cannot delete the object through this interface.
    ~AAX_IACFViewContainer_V2() = default;
};
