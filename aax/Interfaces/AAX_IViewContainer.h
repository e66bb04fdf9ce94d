// AAX_IViewContainer: the library's interface to the host's container of the plug-in window.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() {}

    /** The kind of native view (AAX_EViewContainer_Type); 0 without a host container. */
    virtual int32_t GetType() = 0;                                                                             // 1
    /** The native parent view; null without a host container. */
    virtual void* GetPtr() = 0;                                                                                // 2
    /** Out: the modifier keys (AAX_EModifiers bits). */
    virtual AAX_Result GetModifiers (uint32_t* oModifiers) = 0;                                                // 3
    /** Asks the host to resize the view; 0 without a host container. */
    virtual AAX_Result SetViewSize (const AAX_Point& iSize) = 0;                                               // 4
    virtual AAX_Result HandleParameterMouseDown (AAX_CParamID iParamID, uint32_t iModifiers) = 0;              // 5
    virtual AAX_Result HandleParameterMouseDrag (AAX_CParamID iParamID, uint32_t iModifiers) = 0;              // 6
    virtual AAX_Result HandleParameterMouseUp (AAX_CParamID iParamID, uint32_t iModifiers) = 0;                // 7
    virtual AAX_Result HandleMultipleParametersMouseDown (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) = 0; // 8
    virtual AAX_Result HandleMultipleParametersMouseDrag (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) = 0; // 9
    virtual AAX_Result HandleMultipleParametersMouseUp (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) = 0;   // 10
};
