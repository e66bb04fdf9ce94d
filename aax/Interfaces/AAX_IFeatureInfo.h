// AAX_IFeatureInfo: what the host tells about one of its features.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_UIDs.h"

class AAX_IPropertyMap;

class AAX_IFeatureInfo
{
public:
    virtual ~AAX_IFeatureInfo() {}

    /** Out: the host's support level of the feature. */
    virtual AAX_Result SupportLevel (AAX_ESupportLevel& oSupportLevel) const = 0;                               // 1
    /** A new property map over the feature's properties (the caller deletes it), or null. */
    virtual const AAX_IPropertyMap* AcquireProperties() const = 0;                                              // 2
    /** The feature's ID. */
    virtual const AAX_Feature_UID& ID() const = 0;                                                              // 3
};
