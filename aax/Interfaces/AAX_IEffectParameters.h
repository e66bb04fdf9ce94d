// The effect-parameters interface as the library's classes implement it: the newest host-visible
// version joined with the component implementation.
#pragma once

#include "AAX_IACFEffectParameters.h"
#include "CACFUnknown.h"

/** The host sees the object as its first base, the newest effect-parameters interface; its three
    IACFUnknown operations reach the CACFUnknown part. */
class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4,
                              public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()

    ~AAX_IEffectParameters() override = default;
};
