/*
 * Wraps the host's collection component for the plug-in's description code. It creates the host
 * collection through the host's component factory and forwards the package and effect calls to it.
 * It owns every descriptor and property map it creates, so the raw pointers it hands out stay
 * valid until it is destroyed. Every forwarding call gives a null-object error when the host
 * provided no collection.
 */
#include "AAX_VCollection.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPropertyMap.h"

AAX_VCollection::AAX_VCollection (IACFUnknown* pUnkHost)
    : mUnkHost (ACFPtr<IACFUnknown>::addRef (pUnkHost)),
      mDescriptionHost (pUnkHost)
{
    const ACFPtr<IACFComponentFactory> factory = ACFQueryComponentFactory (pUnkHost);
    if (! factory)
        return;

    factory->CreateInstance (AAXCompID_AAXCollection, nullptr, IID_IAAXCollectionV1, mIACFCollection.Out());
}

AAX_VCollection::~AAX_VCollection()
{
    // Descriptors and maps are released first, while the host interfaces they were built on are
    // still held by the remaining members.
    mEffectDescriptors.clear();
    mPropertyMaps.clear();
    // then the description host's interfaces, the collection interface and the host unknown
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    mEffectDescriptors.emplace_back (new AAX_VEffectDescriptor (mUnkHost.Get()));
    return mEffectDescriptors.back().get();
}

AAX_Result AAX_VCollection::AddEffect (const char* iEffectID, AAX_IEffectDescriptor* iEffectDescriptor)
{
    // Only descriptors of the concrete wrapper type, such as those from NewDescriptor, pass this
    // cast; any other implementation gets a null-object error.
    auto* descriptor = dynamic_cast<AAX_VEffectDescriptor*> (iEffectDescriptor);
    if (! mIACFCollection || descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFCollection->AddEffect (iEffectID, descriptor->GetIUnknown());
}

AAX_Result AAX_VCollection::SetManufacturerName (const char* iPackageName)
{
    return mIACFCollection ? mIACFCollection->SetManufacturerName (iPackageName) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::AddPackageName (const char* iPackageName)
{
    return mIACFCollection ? mIACFCollection->AddPackageName (iPackageName) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::SetPackageVersion (uint32_t iVersion)
{
    return mIACFCollection ? mIACFCollection->SetPackageVersion (iVersion) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap()
{
    mPropertyMaps.emplace_back (AAX_VPropertyMap::Create (mUnkHost.Get()));
    return mPropertyMaps.back().get();
}

AAX_Result AAX_VCollection::SetProperties (AAX_IPropertyMap* iProperties)
{
    if (! mIACFCollection)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFCollection->SetProperties (iProperties != nullptr ? iProperties->GetIUnknown() : nullptr);
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const
{
    // Null when the host exposed no description-host interface, so callers can test for support
    // before using it.
    return mDescriptionHost.DescriptionHostInterface() != nullptr ? &mDescriptionHost : nullptr;
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost()
{
    return mDescriptionHost.DescriptionHostInterface() != nullptr ? &mDescriptionHost : nullptr;
}

IACFDefinition* AAX_VCollection::HostDefinition() const { return mDescriptionHost.HostDefinition(); }
