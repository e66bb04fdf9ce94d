// The host-visible interface of the effect's user-interface object.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "ACFUnknown.h"

class AAX_IString;
struct AAX_Rect;

/** The GUI object the host creates beside each effect instance. Called on the host's
    user-interface thread; every operation answers an AAX_Result. */
class AAX_IACFEffectGUI : public IACFUnknown
{
public:
    /** Connects to the instance (iController is the host's unknown for it) and builds the view
        contents. */
    virtual AAX_Result Initialize (IACFUnknown* iController) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) = 0;
    /** Attaches the host's view container, or detaches the view when given null. */
    virtual AAX_Result SetViewContainer (IACFUnknown* iViewContainer) = 0;
    /** out: the view's size. */
    virtual AAX_Result GetViewSize (AAX_Point* oEffectViewSize) const = 0;
    virtual AAX_Result Draw (AAX_Rect* iDrawRect) = 0;
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result ParameterUpdated (AAX_CParamID inParamID) = 0;
    virtual AAX_Result GetCustomLabel (int32_t iSelector, AAX_IString* oString) const = 0;
    virtual AAX_Result SetControlHighlightInfo (AAX_CParamID iParameterID, AAX_CBoolean iIsHighlighted, AAX_EHighlightColor iColor) = 0;

protected:
    ~AAX_IACFEffectGUI() = default;
};
