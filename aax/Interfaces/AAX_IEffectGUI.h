// The GUI interface as the library's classes implement it: the host-visible interface joined with
// the component implementation.
#pragma once

#include "AAX_IACFEffectGUI.h"
#include "CACFUnknown.h"

/** The host sees the object as its first base, AAX_IACFEffectGUI; its three IACFUnknown operations
    reach the CACFUnknown part. */
class AAX_IEffectGUI : public AAX_IACFEffectGUI,
                       public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()

    ~AAX_IEffectGUI() override = default;
};
