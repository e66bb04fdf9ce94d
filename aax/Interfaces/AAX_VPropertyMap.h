// AAX_VPropertyMap: the wrapper over a host property map.
#pragma once

#include "ACFPtr.h"
#include "AAX_IPropertyMap.h"
#include "AAX_IACFDescription.h"

#include <map>

/** Keeps pointer properties locally when the host map lacks version 3, and refuses stem formats the host
    cannot know about (index above 12) when there is no description host. */
class AAX_VPropertyMap : public AAX_IPropertyMap
{
public:
    /** A new host property map created through the factory of iHostUnknown; null when the host offers no
        factory. A factory that answers with nothing gives a map without a host object. */
    static AAX_VPropertyMap* Create (IACFUnknown* iHostUnknown);
    /** A map over an existing host property-map object (e.g. a feature's properties). */
    static AAX_VPropertyMap* Acquire (IACFUnknown* iPropertyMapUnknown);

    ~AAX_VPropertyMap() override;

    AAX_CBoolean GetProperty (AAX_EProperty iProperty, AAX_CPropertyValue* oValue) const override;
    AAX_CBoolean GetPointerProperty (AAX_EProperty iProperty, const void** oValue) const override;
    AAX_Result AddProperty (AAX_EProperty iProperty, AAX_CPropertyValue iValue) override;
    AAX_Result AddPointerProperty (AAX_EProperty iProperty, const char* iValue) override;
    AAX_Result AddPointerProperty (AAX_EProperty iProperty, const void* iValue) override;
    AAX_Result RemoveProperty (AAX_EProperty iProperty) override;
    AAX_Result AddPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad* iPluginIDs, uint32_t iNumPluginIDs) override;
    AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad** oPluginIDs, uint32_t* oNumPluginIDs) const override;
    IACFUnknown* GetIUnknown() const override;

    /** Whether the given property holds a pointer (36 to 42). */
    static bool IsPointerPropertyID (AAX_EProperty iProperty);

private:
    AAX_VPropertyMap() = default;
    void QueryVersionsFrom (IACFUnknown* iVersion1Source);

    ACFPtr<AAX_IACFPropertyMap>     mIPropertyMap;
    ACFPtr<AAX_IACFPropertyMap_V2>  mIPropertyMapV2;
    ACFPtr<AAX_IACFPropertyMap_V3>  mIPropertyMapV3;
    ACFPtr<AAX_IACFDescriptionHost> mIDescriptionHost;
    std::map<int32_t, const void*>  mLocalPointerProperties;
};
