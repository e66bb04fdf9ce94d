// AAX_IAutomationDelegate: the library's interface to the host's automation of parameters.
#pragma once

#include "AAX.h"

// Has no IACFUnknown base and has a public virtual destructor, so an object can be deleted through
// this interface.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() {}

    virtual AAX_Result RegisterParameter (AAX_CParamID iParameterID) = 0;                              // 1
    virtual AAX_Result UnregisterParameter (AAX_CParamID iParameterID) = 0;                            // 2
    // The two posting methods are const and take a normalized double value. The other methods are
    // non-const.
    virtual AAX_Result PostSetValueRequest (AAX_CParamID iParameterID, double iNormalizedValue) const = 0; // 3
    virtual AAX_Result PostCurrentValue (AAX_CParamID iParameterID, double iNormalizedValue) const = 0;    // 4
    virtual AAX_Result PostTouchRequest (AAX_CParamID iParameterID) = 0;                               // 5
    virtual AAX_Result PostReleaseRequest (AAX_CParamID iParameterID) = 0;                             // 6
    // The touch state comes back through the out pointer, separate from the result code.
    virtual AAX_Result GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* oTouched) = 0;          // 7
};
