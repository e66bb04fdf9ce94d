// AAX_VEffectDescriptor: the wrapper over a host effect descriptor.
#pragma once

#include "ACFPtr.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IACFDescription.h"

#include <memory>
#include <vector>

class AAX_IComponentDescriptor;
class AAX_IPropertyMap;

/** Creates a host effect descriptor through the host's factory (throws ACF_E_POINTER when the host
    answers the factory query with nothing). Owns every component descriptor and property map it makes. */
class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
public:
    explicit AAX_VEffectDescriptor (IACFUnknown* pUnkHost);
    ~AAX_VEffectDescriptor() override;

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent (AAX_IComponentDescriptor* iComponentDescriptor) override;
    AAX_Result AddName (const char* iPlugInName) override;
    AAX_Result AddCategory (uint32_t iCategory) override;
    AAX_Result AddCategoryBypassParameter (uint32_t iCategory, AAX_CParamID iParamID) override;
    AAX_Result AddProcPtr (void* iProcPtr, AAX_CProcPtrID iProcID) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties (AAX_IPropertyMap* iProperties) override;
    AAX_Result AddResourceInfo (AAX_EResourceType iResourceType, const char* iInfo) override;
    AAX_Result AddMeterDescription (AAX_CTypeID iMeterID, const char* iMeterName, AAX_IPropertyMap* iProperties) override;
    AAX_Result AddControlMIDINode (AAX_CTypeID iNodeID, AAX_EMIDINodeType iNodeType, const char iNodeName[], uint32_t iChannelMask) override;

    /** The host descriptor's version-1 interface, or null. */
    IACFUnknown* GetIUnknown() const noexcept { return mIACFEffectDescriptor.Get(); }

private:
    ACFPtr<IACFUnknown>                 mUnkHost;
    ACFPtr<AAX_IACFEffectDescriptor>    mIACFEffectDescriptor;
    ACFPtr<AAX_IACFEffectDescriptor_V2> mIACFEffectDescriptorV2;
    std::vector<std::unique_ptr<AAX_IComponentDescriptor>> mComponentDescriptors;
    std::vector<std::unique_ptr<AAX_IPropertyMap>> mPropertyMaps;
};
