/*
 * A direct-data object that the host drives. Initialize wraps the host controller, asks it for the
 * effect-parameters interface and then runs the Initialize_PrivateDataAccess hook. Each timer
 * wakeup wraps the host's data-access interface and passes it to TimerWakeup_PrivateDataAccess.
 * Both hooks only return AAX_SUCCESS here. Uninitialize and the destructor let go of both held
 * objects.
 */
#include "AAX_CEffectDirectData.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VController.h"
#include "AAX_VPrivateDataAccess.h"

AAX_CEffectDirectData::AAX_CEffectDirectData() = default;

AAX_CEffectDirectData::~AAX_CEffectDirectData()
{
    mEffectParameters.Reset();
    mController.reset();
}

acfResult AAX_CEffectDirectData::InternalQueryInterface (const acfIID& iid, void** ppOut)
{
    // The V1 and V2 identifiers are both answered with this object as its V2 interface; any other
    // identifier goes to the base class.
    if (iid == IID_IAAXEffectDirectDataV1 || iid == IID_IAAXEffectDirectDataV2)
        return ACFAnswerOwnInterface<AAX_IACFEffectDirectData_V2> (this, ppOut);
    return CACFUnknown::InternalQueryInterface (iid, ppOut);
}

AAX_Result AAX_CEffectDirectData::Initialize (IACFUnknown* iController)
{
    mEffectParameters.Reset();
    // The controller wrapper is made before the null check, so after a null controller
    // Controller() still returns a wrapper, while no parameters interface is queried and the hook
    // does not run.
    mController.reset (new AAX_VController (iController));

    if (iController == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;

    mEffectParameters.QueryFrom (iController, IID_IAAXEffectParametersV1);
    return Initialize_PrivateDataAccess();
}

AAX_Result AAX_CEffectDirectData::Uninitialize()
{
    mEffectParameters.Reset();
    mController.reset();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDirectData::TimerWakeup (IACFUnknown* iDataAccessInterface)
{
    // The wrapper lives on the stack for this call only, so the hook must not keep the pointer it
    // is given.
    AAX_VPrivateDataAccess dataAccess (iDataAccessInterface);
    return TimerWakeup_PrivateDataAccess (&dataAccess);
}

AAX_Result AAX_CEffectDirectData::NotificationReceived (AAX_CTypeID, const void*, uint32_t) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectDirectData::Initialize_PrivateDataAccess() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectDirectData::TimerWakeup_PrivateDataAccess (AAX_IPrivateDataAccess*) { return AAX_SUCCESS; }

AAX_IController* AAX_CEffectDirectData::Controller() const noexcept { return mController.get(); }
