// The host-visible interface of an object that reads an algorithm's private data directly, two versions.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

/** Version 1: slots 3 to 5. */
class AAX_IACFEffectDirectData : public IACFUnknown
{
public:
    virtual AAX_Result Initialize (IACFUnknown* iController) = 0;                                                   // 3
    virtual AAX_Result Uninitialize() = 0;                                                                          // 4
    virtual AAX_Result TimerWakeup (IACFUnknown* iDataAccessInterface) = 0;                                         // 5
protected:
    ~AAX_IACFEffectDirectData() = default;
};

/** Version 2: slot 6. */
class AAX_IACFEffectDirectData_V2 : public AAX_IACFEffectDirectData
{
public:
    virtual AAX_Result NotificationReceived (AAX_CTypeID iNotificationType, const void* iNotificationData, uint32_t iNotificationDataSize) = 0; // 6
protected:
    ~AAX_IACFEffectDirectData_V2() = default;
};
