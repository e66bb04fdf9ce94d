// AAX_VDescriptionHost and AAX_VFeatureInfo: what the host tells the description code.
#pragma once

#include "ACFPtr.h"
#include "AAX_IDescriptionHost.h"
#include "AAX_IACFDescription.h"

class AAX_VDescriptionHost : public AAX_IDescriptionHost
{
public:
    /** Queries the description host and the host definition from the unknown (null stays null). */
    explicit AAX_VDescriptionHost (IACFUnknown* pUnknown);
    ~AAX_VDescriptionHost() override;

    const AAX_IFeatureInfo* AcquireFeatureProperties (const AAX_Feature_UID& iFeatureID) const override;

    AAX_IACFDescriptionHost* DescriptionHostInterface() const noexcept { return mDescriptionHost.Get(); }
    IACFDefinition* HostDefinition() const noexcept { return mHostDefinition.Get(); }

private:
    ACFPtr<AAX_IACFDescriptionHost> mDescriptionHost;
    ACFPtr<IACFDefinition>          mHostDefinition;
};

class AAX_VFeatureInfo : public AAX_IFeatureInfo
{
public:
    AAX_VFeatureInfo (IACFUnknown* pFeatureObject, const AAX_Feature_UID& iFeatureID);
    ~AAX_VFeatureInfo() override;

    AAX_Result SupportLevel (AAX_ESupportLevel& oSupportLevel) const override;
    const AAX_IPropertyMap* AcquireProperties() const override;
    const AAX_Feature_UID& ID() const override;

private:
    AAX_Feature_UID mFeatureID;
    ACFPtr<AAX_IACFFeatureInfo> mIFeature;
};
