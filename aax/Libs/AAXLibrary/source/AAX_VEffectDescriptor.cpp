/*
 * Wraps the host's effect descriptor component. The constructor gets the component factory from
 * the host unknown, creates the version-1 descriptor interface and asks that object for version 2.
 * Each Add and Set call forwards to version 1 and returns AAX_ERROR_NULL_OBJECT when it was never
 * obtained. AddControlMIDINode is the one call that uses version 2, and it returns
 * AAX_ERROR_UNIMPLEMENTED without it. Component descriptors and property maps made through the New
 * methods are owned here and handed out as raw pointers. AddComponent and SetProperties later
 * unwrap them to their host interfaces.
 */
#include "AAX_VEffectDescriptor.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"

// The held reference keeps the host unknown alive for this object's lifetime, because
// NewComponentDescriptor and NewPropertyMap later pass it to their children so they can reach the
// factory.
AAX_VEffectDescriptor::AAX_VEffectDescriptor (IACFUnknown* pUnkHost)
    : mUnkHost (ACFPtr<IACFUnknown>::addRef (pUnkHost))
{
    const ACFPtr<IACFComponentFactory> factory = ACFQueryComponentFactory (pUnkHost);
    // Without a factory both interface pointers stay empty, so every forwarding method below takes
    // its fallback result.
    if (! factory)
        return;

    // The returned status is not kept. The methods below test the interface pointer itself.
    factory->CreateInstance (AAXCompID_AAXEffectDescriptor, nullptr, IID_IAAXEffectDescriptorV1, mIACFEffectDescriptor.Out());
    // Version 2 is asked of the created version-1 object rather than created separately, so both
    // pointers refer to the same host component.
    mIACFEffectDescriptorV2.QueryFrom (mIACFEffectDescriptor.Get(), IID_IAAXEffectDescriptorV2);
}

AAX_VEffectDescriptor::~AAX_VEffectDescriptor()
{
    // Clearing here destroys the children while the host unknown and descriptor interfaces are
    // still held; members are only destroyed after the body ends.
    mComponentDescriptors.clear();
    mPropertyMaps.clear();
    // then version 2, version 1 and the host unknown, by member order
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    // The vector owns each new wrapper. Growing it moves only the owning pointers, so pointers
    // returned earlier stay valid until this descriptor is destroyed.
    mComponentDescriptors.emplace_back (new AAX_VComponentDescriptor (mUnkHost.Get()));
    return mComponentDescriptors.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent (AAX_IComponentDescriptor* iComponentDescriptor)
{
    if (! mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;

    IACFUnknown* component = nullptr;
    // A null pointer, or a descriptor that is not an AAX_VComponentDescriptor, fails the cast and
    // is passed on as a null component.
    if (auto* wrapper = dynamic_cast<AAX_VComponentDescriptor*> (iComponentDescriptor))
        component = wrapper->GetIUnknown();
    return mIACFEffectDescriptor->AddComponent (component);
}

AAX_Result AAX_VEffectDescriptor::AddName (const char* iPlugInName)
{
    return mIACFEffectDescriptor ? mIACFEffectDescriptor->AddName (iPlugInName) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddCategory (uint32_t iCategory)
{
    return mIACFEffectDescriptor ? mIACFEffectDescriptor->AddCategory (iCategory) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddCategoryBypassParameter (uint32_t iCategory, AAX_CParamID iParamID)
{
    return mIACFEffectDescriptor ? mIACFEffectDescriptor->AddCategoryBypassParameter (iCategory, iParamID) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr (void* iProcPtr, AAX_CProcPtrID iProcID)
{
    return mIACFEffectDescriptor ? mIACFEffectDescriptor->AddProcPtr (iProcPtr, iProcID) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    // Create returns null when the host unknown yields no factory, so this can store and return a
    // null map.
    mPropertyMaps.emplace_back (AAX_VPropertyMap::Create (mUnkHost.Get()));
    return mPropertyMaps.back().get();
}

AAX_Result AAX_VEffectDescriptor::SetProperties (AAX_IPropertyMap* iProperties)
{
    if (! mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    // A null map is forwarded as null. Otherwise GetIUnknown passes the newest property-map
    // version it holds.
    return mIACFEffectDescriptor->SetProperties (iProperties != nullptr ? iProperties->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddResourceInfo (AAX_EResourceType iResourceType, const char* iInfo)
{
    return mIACFEffectDescriptor ? mIACFEffectDescriptor->AddResourceInfo (iResourceType, iInfo) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription (AAX_CTypeID iMeterID, const char* iMeterName, AAX_IPropertyMap* iProperties)
{
    if (! mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddMeterDescription (iMeterID, iMeterName, iProperties != nullptr ? iProperties->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddControlMIDINode (AAX_CTypeID iNodeID, AAX_EMIDINodeType iNodeType, const char iNodeName[], uint32_t iChannelMask)
{
    return mIACFEffectDescriptorV2 ? mIACFEffectDescriptorV2->AddControlMIDINode (iNodeID, iNodeType, iNodeName, iChannelMask)
                                   : AAX_ERROR_UNIMPLEMENTED;
}
