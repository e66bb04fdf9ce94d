// AAX_IDescriptionHost: what the host tells the description code about itself.
#pragma once

#include "AAX_IFeatureInfo.h"

class AAX_IDescriptionHost
{
public:
    virtual ~AAX_IDescriptionHost() {}

    /** A new feature-info object for the feature (the caller deletes it), or null. */
    virtual const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& iFeatureID) const = 0;     // 1
};
