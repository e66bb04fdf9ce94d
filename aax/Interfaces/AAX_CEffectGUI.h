// AAX_CEffectGUI: the base class of the effect's user-interface object.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_IACFEffectParameters.h"
#include "AAX_IController.h"
#include "AAX_IEffectGUI.h"
#include "AAX_ITransport.h"
#include "AAX_IViewContainer.h"

class AAX_VController;
class AAX_VTransport;
class AAX_VViewContainer;

/** Connects to an instance's controller and effect-parameters object, takes the host's view
    container when the host shows the window, and leaves the window to three operations of the
    derived class: CreateViewContents (after Initialize, before any view exists), CreateViewContainer
    (a view was attached) and DeleteViewContainer (the view is detached).

    Holds one reference to the effect-parameters object from Initialize until Uninitialize or
    destruction, whichever comes first. Every host-facing operation catches what its body (the
    derived operations included) throws and answers AAX_ERROR_UNKNOWN_EXCEPTION. Called on the
    host's user-interface thread; no locks. */
class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;

    /** Answers the GUI interface ID with this object. */
    acfResult InternalQueryInterface (const acfIID& iid, void** ppOut) override;

    //==============================================================================
    // AAX_IACFEffectGUI
    /** A second Initialize first uninitialises. */
    AAX_Result Initialize (IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) override;
    AAX_Result SetViewContainer (IACFUnknown* iViewContainer) override;
    AAX_Result GetViewSize (AAX_Point* oEffectViewSize) const override;
    AAX_Result Draw (AAX_Rect* iDrawRect) override;
    AAX_Result TimerWakeup() override;
    AAX_Result ParameterUpdated (AAX_CParamID inParamID) override;
    AAX_Result GetCustomLabel (int32_t iSelector, AAX_IString* oString) const override;
    AAX_Result SetControlHighlightInfo (AAX_CParamID iParameterID, AAX_CBoolean iIsHighlighted, AAX_EHighlightColor iColor) override;

    //==============================================================================
    /** The instance's effect-parameters interface, null before Initialize. */
    AAX_IACFEffectParameters* GetEffectParameters()             { return mEffectParameters; }
    const AAX_IACFEffectParameters* GetEffectParameters() const { return mEffectParameters; }

    /** The attached view container, null while no view is attached. */
    AAX_IViewContainer* GetViewContainer() const;

    /** The attached container's type (AAX_EViewContainer_Type) and native window, 0 and null while
        no view is attached. */
    int32_t GetViewContainerType() const;
    void* GetViewContainerPtr() const;

    /** The host wrappers, null before Initialize. */
    AAX_IController* GetController() const;
    AAX_ITransport* GetTransport() const;

protected:
    /** Builds the window's contents; called by Initialize. */
    virtual void CreateViewContents() = 0;
    /** Puts the window into the attached container; called after each attach. */
    virtual void CreateViewContainer() = 0;
    /** Takes the window out of the container; called on each detach. */
    virtual void DeleteViewContainer() = 0;
    /** Calls ParameterUpdated once per parameter of the effect, in index order. */
    virtual void UpdateAllParameters();

private:
    void ReleaseAll() noexcept;
    /** Gives back the effect-parameters reference and deletes the controller and transport wrappers;
        the view container is its callers' business. */
    void ReleaseHostObjects();

    AAX_VController* mController = nullptr;
    AAX_IACFEffectParameters* mEffectParameters = nullptr;
    AAX_VViewContainer* mViewContainer = nullptr;
    AAX_VTransport* mTransport = nullptr;
};
