// The GUI base as the framework's GUI class sees it in this module (see AAXWrapperUnit.cpp).
//
// The framework's GUI class answers the host's size query itself, reading its editor's bounds, which
// the module's message thread changes when the editor is resized. The host asks on its own
// user-interface thread, so the answer must be read under the message-manager lock, as the GUI
// object's other host entry points are (HostCallLocks.cpp). This base answers the query under the lock
// and asks the derived class, under the name GetViewSizeUnderLock, for the size itself.
#pragma once

#include <AAX_CEffectGUI.h>

namespace vorn2::module
{
class LockedEffectGUI : public AAX_CEffectGUI
{
public:
    /** Host UI thread: the view's size, read by GetViewSizeUnderLock while the message thread waits. */
    AAX_Result GetViewSize (AAX_Point* oEffectViewSize) const final;

protected:
    /** Answers the view's size; called with the message-manager lock held. */
    virtual AAX_Result GetViewSizeUnderLock (AAX_Point* oEffectViewSize) const = 0;
};
} // namespace vorn2::module
