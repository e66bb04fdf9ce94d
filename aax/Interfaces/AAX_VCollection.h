// AAX_VCollection: the wrapper over the host's collection, built on the stack of registration.
#pragma once

#include "ACFPtr.h"
#include "AAX_ICollection.h"
#include "AAX_IACFDescription.h"
#include "AAX_VDescriptionHost.h"

#include <memory>
#include <vector>

class AAX_IEffectDescriptor;
class AAX_IPropertyMap;

/** Takes a reference on the host unknown, queries the description host and host definition, and creates
    the host collection through the host's factory (throws ACF_E_POINTER when the host answers the
    factory query with nothing). Owns every effect descriptor and property map made through it. */
class AAX_VCollection : public AAX_ICollection
{
public:
    explicit AAX_VCollection (IACFUnknown* pUnkHost);
    ~AAX_VCollection() override;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect (const char* iEffectID, AAX_IEffectDescriptor* iEffectDescriptor) override;
    AAX_Result SetManufacturerName (const char* iPackageName) override;
    AAX_Result AddPackageName (const char* iPackageName) override;
    AAX_Result SetPackageVersion (uint32_t iVersion) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties (AAX_IPropertyMap* iProperties) override;
    const AAX_IDescriptionHost* DescriptionHost() const override;
    AAX_IDescriptionHost* DescriptionHost() override;
    IACFDefinition* HostDefinition() const override;

    /** The host collection interface, or null when the host gave none. */
    AAX_IACFCollection* GetIUnknown() const noexcept { return mIACFCollection.Get(); }

private:
    // Declaration order gives the destruction order: descriptors and maps first, then the description
    // host's interfaces, the collection interface and finally the host unknown.
    ACFPtr<IACFUnknown>        mUnkHost;
    ACFPtr<AAX_IACFCollection> mIACFCollection;
    AAX_VDescriptionHost       mDescriptionHost;
    std::vector<std::unique_ptr<AAX_IEffectDescriptor>> mEffectDescriptors;
    std::vector<std::unique_ptr<AAX_IPropertyMap>> mPropertyMaps;
};
