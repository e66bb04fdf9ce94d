// The host's automation delegate interface.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

/** Slots 3 to 9. */
class AAX_IACFAutomationDelegate : public IACFUnknown
{
public:
    // Every operation names its parameter by AAX_CParamID, and the two value posts carry a
    // normalized double. Declaration order is the slot order given by the trailing numbers, so
    // reordering shifts every later slot.
    virtual AAX_Result ACFMETHODCALLTYPE RegisterParameter (AAX_CParamID iParameterID) = 0;                       // 3
    virtual AAX_Result ACFMETHODCALLTYPE UnregisterParameter (AAX_CParamID iParameterID) = 0;                     // 4
    virtual AAX_Result ACFMETHODCALLTYPE PostSetValueRequest (AAX_CParamID iParameterID, double iNormalizedValue) = 0; // 5
    virtual AAX_Result ACFMETHODCALLTYPE PostCurrentValue (AAX_CParamID iParameterID, double iNormalizedValue) = 0; // 6
    virtual AAX_Result ACFMETHODCALLTYPE PostTouchRequest (AAX_CParamID iParameterID) = 0;                        // 7
    virtual AAX_Result ACFMETHODCALLTYPE PostReleaseRequest (AAX_CParamID iParameterID) = 0;                      // 8
    virtual AAX_Result ACFMETHODCALLTYPE GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* oTouched) = 0;   // 9
protected:
    // The destructor is protected and not virtual, so deleting through this interface doesn't
    // compile; the object's lifetime goes through the IACFUnknown operations instead.
    ~AAX_IACFAutomationDelegate() = default;
};
