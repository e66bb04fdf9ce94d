// AAX_VHostServices: the process-wide wrapper over the host's services.
#pragma once

#include "ACFPtr.h"
#include "AAX_IHostServices.h"
#include "AAX_IACFHostServices.h"

/** Creates the host-services component three times through the host's component factory (versions 1,
    2 and 3). Throws the component result ACF_E_POINTER when the host answers the factory query with a
    null factory. */
class AAX_VHostServices : public AAX_IHostServices
{
public:
    explicit AAX_VHostServices (IACFUnknown* pUnkHost);
    ~AAX_VHostServices() override;

    AAX_Result HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) const override;
    AAX_Result Trace (int32_t iPriority, const char* iMessage) const override;
    AAX_Result StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) const override;

private:
    ACFPtr<AAX_IACFHostServices>    mIACFHostServices;
    ACFPtr<AAX_IACFHostServices_V2> mIACFHostServicesV2;
    ACFPtr<AAX_IACFHostServices_V3> mIACFHostServicesV3;
};
