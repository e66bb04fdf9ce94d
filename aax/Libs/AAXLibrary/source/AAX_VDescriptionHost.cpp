/*
 * Wraps the host's description-host object so description code can ask whether a host feature is
 * supported. The host hands back a feature object, which is wrapped together with its ID so its
 * support level and property map can be read. Both wrappers query their interfaces once at
 * construction, and their calls answer null or a null-object result when a query found nothing.
 */
#include "AAX_VDescriptionHost.h"

#include "AAX_Errors.h"
#include "AAX_VPropertyMap.h"

AAX_VDescriptionHost::AAX_VDescriptionHost (IACFUnknown* pUnknown)
{
    if (pUnknown == nullptr)
        return;
    mDescriptionHost.QueryFrom (pUnknown, IID_IAAXDescriptionHostV1);
    mHostDefinition.QueryFrom (pUnknown, IID_IACFDefinition);
}

// Releases the host definition, then the description host.
AAX_VDescriptionHost::~AAX_VDescriptionHost() = default;

const AAX_IFeatureInfo* AAX_VDescriptionHost::AcquireFeatureProperties (const AAX_Feature_UID& iFeatureID) const
{
    if (! mDescriptionHost)
        return nullptr;

    // The object handed back is not released here: the new wrapper holds the reference its own query takes.
    IACFUnknown* featureObject = nullptr;
    const AAX_Result result = mDescriptionHost->AcquireFeatureProperties (iFeatureID, &featureObject);
    if (result != AAX_SUCCESS || featureObject == nullptr)
        return nullptr;

    // A new wrapper is returned on every call, and this class keeps no hold on it.
    return new AAX_VFeatureInfo (featureObject, iFeatureID);
}

AAX_VFeatureInfo::AAX_VFeatureInfo (IACFUnknown* pFeatureObject, const AAX_Feature_UID& iFeatureID)
    : mFeatureID (iFeatureID)
{
    mIFeature.QueryFrom (pFeatureObject, IID_IAAXFeatureInfoV1);
}

AAX_VFeatureInfo::~AAX_VFeatureInfo() = default;

AAX_Result AAX_VFeatureInfo::SupportLevel (AAX_ESupportLevel& oSupportLevel) const
{
    // Without the feature interface, the support level is left untouched.
    return mIFeature ? mIFeature->SupportLevel (&oSupportLevel) : AAX_Result (AAX_ERROR_NULL_OBJECT);
}

const AAX_IPropertyMap* AAX_VFeatureInfo::AcquireProperties() const
{
    if (! mIFeature)
        return nullptr;

    IACFUnknown* properties = nullptr;
    const AAX_Result result = mIFeature->AcquireProperties (&properties);
    if (result != AAX_SUCCESS || properties == nullptr)
        return nullptr;

    return AAX_VPropertyMap::Acquire (properties);
}

const AAX_Feature_UID& AAX_VFeatureInfo::ID() const { return mFeatureID; }
