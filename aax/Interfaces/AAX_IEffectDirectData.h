// AAX_IEffectDirectData: the host-visible chain of a direct-data object joined with the component base.
#pragma once

#include "AAX_IACFEffectDirectData.h"
#include "CACFUnknown.h"

class AAX_IPrivateDataAccess;

class AAX_IEffectDirectData : public AAX_IACFEffectDirectData_V2, public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()

    /** Initialisation hook for the derived class (slot 7). */
    virtual AAX_Result Initialize_PrivateDataAccess() = 0;
    /** Timer hook for the derived class, given the private-data access (slot 8). */
    virtual AAX_Result TimerWakeup_PrivateDataAccess (AAX_IPrivateDataAccess* iPrivateDataAccess) = 0;
};
