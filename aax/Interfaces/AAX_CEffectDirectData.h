// AAX_CEffectDirectData: the base of an object that reads an algorithm's private data directly.
#pragma once

#include "ACFPtr.h"
#include "AAX_IEffectDirectData.h"

#include <memory>

// A forward declaration is enough here because the class holds the controller only through a
// pointer and declares its destructor out of line.
class AAX_IController;

/** Default behaviour only. Answers the two direct-data interface IDs with itself. */
class AAX_CEffectDirectData : public AAX_IEffectDirectData
{
public:
    AAX_CEffectDirectData();
    // Defined out of line so that mController's unique_ptr is destroyed where AAX_IController is a
    // complete type, which std::unique_ptr requires of its deleter.
    ~AAX_CEffectDirectData() override;

    acfResult InternalQueryInterface (const acfIID& iid, void** ppOut) override;

    AAX_Result Initialize (IACFUnknown* iController) override;                                                      // 3
    AAX_Result Uninitialize() override;                                                                             // 4
    AAX_Result TimerWakeup (IACFUnknown* iDataAccessInterface) override;                                            // 5
    AAX_Result NotificationReceived (AAX_CTypeID iNotificationType, const void* iNotificationData, uint32_t iNotificationDataSize) override; // 6
    AAX_Result Initialize_PrivateDataAccess() override;                                                             // 7
    AAX_Result TimerWakeup_PrivateDataAccess (AAX_IPrivateDataAccess* iPrivateDataAccess) override;                 // 8

    AAX_IController* Controller() const noexcept;
    IACFUnknown* EffectParameters() const noexcept { return mEffectParameters.Get(); }

private:
    // The only owner of the controller wrapper, which is deleted when this object is destroyed or
    // the pointer is reset.
    std::unique_ptr<AAX_IController> mController;
    ACFPtr<IACFUnknown> mEffectParameters;
};
