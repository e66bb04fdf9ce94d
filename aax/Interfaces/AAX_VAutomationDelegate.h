// AAX_VAutomationDelegate: the wrapper over the host's automation delegate.
#pragma once

#include "ACFPtr.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IACFAutomationDelegate.h"

class AAX_VAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    /** Queries the automation-delegate interface from the unknown (none when it is null). */
    explicit AAX_VAutomationDelegate (IACFUnknown* pUnknown);
    ~AAX_VAutomationDelegate() override;

    AAX_Result RegisterParameter (AAX_CParamID iParameterID) override;
    AAX_Result UnregisterParameter (AAX_CParamID iParameterID) override;
    AAX_Result PostSetValueRequest (AAX_CParamID iParameterID, double iNormalizedValue) const override;
    AAX_Result PostCurrentValue (AAX_CParamID iParameterID, double iNormalizedValue) const override;
    AAX_Result PostTouchRequest (AAX_CParamID iParameterID) override;
    AAX_Result PostReleaseRequest (AAX_CParamID iParameterID) override;
    AAX_Result GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* oTouched) override;

private:
    ACFPtr<AAX_IACFAutomationDelegate> mIAutomationDelegate;
};
