/*
 * The base of an effect's GUI object. Initialize wraps the host controller and transport, keeps
 * the effect-parameters interface that QueryInterface returns, and then calls CreateViewContents.
 * The host attaches a view through SetViewContainer, which wraps it, calls CreateViewContainer and
 * reports every parameter to ParameterUpdated. Passing null instead runs DeleteViewContainer
 * before the wrapper goes. Uninitialize detaches any view and hands back the host objects, and the
 * destructor frees the same objects without calling the hook. The sizing, drawing, timer,
 * parameter and highlight callbacks here only return AAX_SUCCESS.
 */
#include "AAX_CEffectGUI.h"

#include "AAX_CString.h"
#include "AAX_Exception.h"
#include "AAX_IACFEffectParameters.h"
#include "AAX_UIDs.h"
#include "AAX_VController.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"

using AAX::Guarded;

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    // The derived part is gone, so DeleteViewContainer cannot run: a view still attached loses its
    // wrapper only. The reference to the effect-parameters object is given back here at the latest.
    ReleaseAll();
}

void AAX_CEffectGUI::ReleaseAll() noexcept
{
    // This method is noexcept and the destructor calls it, so nothing thrown while the view
    // wrapper is deleted may escape; the pointer is cleared whether or not the delete threw.
    try
    {
        delete mViewContainer;
    }
    catch (...)
    {
    }

    mViewContainer = nullptr;
    ReleaseHostObjects();
}

void AAX_CEffectGUI::ReleaseHostObjects()
{
    // The member is cleared before Release, so nothing reached during Release still sees a
    // reference that has already been handed back.
    if (auto* effectParameters = mEffectParameters)
    {
        mEffectParameters = nullptr;
        effectParameters->Release();
    }

    // The controller and transport wrappers are owned here outright, unlike the parameters
    // interface, which is only released.
    delete mController;
    mController = nullptr;
    delete mTransport;
    mTransport = nullptr;
}

acfResult AAX_CEffectGUI::InternalQueryInterface (const acfIID& iid, void** ppOut)
{
    if (iid == IID_IAAXEffectGUIV1)
        return ACFAnswerOwnInterface<AAX_IACFEffectGUI> (this, ppOut);

    return CACFUnknown::InternalQueryInterface (iid, ppOut);
}

//==============================================================================
AAX_Result AAX_CEffectGUI::Initialize (IACFUnknown* iController)
{
    return Guarded ([&]
    {
        // A second Initialize without Uninitialize first tears down the previous state, so no old
        // wrapper or parameters reference is kept; if that teardown fails, Initialize returns its
        // result and stops.
        if (mController != nullptr || mEffectParameters != nullptr || mTransport != nullptr || mViewContainer != nullptr)
        {
            const AAX_Result result = Uninitialize();

            if (result != AAX_SUCCESS)
                return result;
        }

        // The controller wrapper is made before the null check, so a null controller still leaves
        // a wrapper behind, but no transport, parameters interface or view contents.
        mController = new AAX_VController (iController);

        if (iController == nullptr)
            return (AAX_Result) AAX_ERROR_NOT_INITIALIZED;

        void* effectParameters = nullptr;

        // If the host has no effect-parameters interface, mEffectParameters stays null,
        // UpdateAllParameters does nothing and Initialize still succeeds.
        if (ACF_SUCCEEDED (iController->QueryInterface (IID_IAAXEffectParametersV1, &effectParameters)))
            mEffectParameters = static_cast<AAX_IACFEffectParameters*> (effectParameters);

        mTransport = new AAX_VTransport (iController);

        // CreateViewContents runs last, so by then the controller, the transport and any
        // parameters interface are all reachable.
        CreateViewContents();
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    return Guarded ([&]
    {
        AAX_Result result = AAX_SUCCESS;

        // A view is detached only if one is attached, so DeleteViewContainer never runs without a
        // view; its result is returned, but the host objects are released either way.
        if (mViewContainer != nullptr)
            result = SetViewContainer (nullptr);

        ReleaseHostObjects();

        return result;
    });
}

AAX_Result AAX_CEffectGUI::NotificationReceived (AAX_CTypeID, const void*, uint32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer (IACFUnknown* iViewContainer)
{
    return Guarded ([&]
    {
        if (iViewContainer == nullptr)
        {
            // The hook runs while mViewContainer still points at the old view, so it can still
            // reach that view before the wrapper is deleted.
            DeleteViewContainer();
            delete mViewContainer;
            mViewContainer = nullptr;
            return (AAX_Result) AAX_SUCCESS;
        }

        // The new wrapper is built before the old one is deleted, so if construction throws, the
        // previous view stays attached. Replacing one view with another does not call
        // DeleteViewContainer for the old one.
        auto* viewContainer = new AAX_VViewContainer (iViewContainer);
        delete mViewContainer;
        mViewContainer = viewContainer;

        CreateViewContainer();
        // Every parameter is reported once, so a new view starts out showing the current values.
        UpdateAllParameters();
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectGUI::GetViewSize (AAX_Point*) const                 { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::Draw (AAX_Rect*)                               { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::TimerWakeup()                                  { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::ParameterUpdated (AAX_CParamID)                { return AAX_SUCCESS; }
// No custom labels are offered, so this answers an error instead of success.
AAX_Result AAX_CEffectGUI::GetCustomLabel (int32_t, AAX_IString*) const   { return AAX_ERROR_NULL_OBJECT; }

AAX_Result AAX_CEffectGUI::SetControlHighlightInfo (AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor)
{
    return AAX_SUCCESS;
}

//==============================================================================
AAX_IViewContainer* AAX_CEffectGUI::GetViewContainer() const { return mViewContainer; }

int32_t AAX_CEffectGUI::GetViewContainerType() const
{
    // With no view attached, type 0 and a null pointer are answered.
    return mViewContainer != nullptr ? mViewContainer->GetType() : 0;
}

void* AAX_CEffectGUI::GetViewContainerPtr() const
{
    return mViewContainer != nullptr ? mViewContainer->GetPtr() : nullptr;
}

AAX_IController* AAX_CEffectGUI::GetController() const { return mController; }
AAX_ITransport* AAX_CEffectGUI::GetTransport() const   { return mTransport; }

void AAX_CEffectGUI::UpdateAllParameters()
{
    if (mEffectParameters == nullptr)
        return;

    int32_t count = 0;

    // If the count query fails, the whole update is skipped; an index whose identifier cannot be
    // read is skipped on its own.
    if (mEffectParameters->GetNumberOfParameters (&count) != AAX_SUCCESS)
        return;

    for (int32_t i = 0; i < count; ++i)
    {
        AAX_CString identifier;

        if (mEffectParameters->GetParameterIDFromIndex (i, &identifier) == AAX_SUCCESS)
            ParameterUpdated (identifier.Get());
    }
}
