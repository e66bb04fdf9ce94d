/*
 * Wraps a host property map in up to three interface versions, plus an optional description host
 * interface. Create builds a new map through the host factory, while Acquire wraps a map object
 * the host already has. Value properties, removal and ID arrays are forwarded to the host and fall
 * back to "absent", AAX_ERROR_NULL_OBJECT or AAX_ERROR_UNIMPLEMENTED when the needed version is
 * missing. Pointer properties go to version 3 when it exists; otherwise they are kept in a local
 * map, limited to a fixed range of IDs. AddProperty refuses the wider stem formats when no
 * description host was found.
 */
#include "AAX_VPropertyMap.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

#include <memory>
#include <set>

namespace
{
    const std::set<int32_t>& pointerPropertyIDs()
    {
        // Built once under the runtime's thread-safe static initialisation; only read afterwards.
        static const std::set<int32_t> ids = [] {
            std::set<int32_t> s;
            // The loop includes both ends, so the pointer IDs must stay contiguous between
            // NativeProcessProc and TIBackgroundProc; an ID outside that range is refused by the
            // local fallback.
            for (int32_t id = AAX_eProperty_NativeProcessProc; id <= AAX_eProperty_TIBackgroundProc; ++id)
                s.insert (id);
            return s;
        }();
        return ids;
    }

    bool isStemFormatProperty (AAX_EProperty p) { return p == AAX_eProperty_InputStemFormat || p == AAX_eProperty_OutputStemFormat; }
}

bool AAX_VPropertyMap::IsPointerPropertyID (AAX_EProperty iProperty) { return pointerPropertyIDs().count (iProperty) != 0; }

AAX_VPropertyMap* AAX_VPropertyMap::Create (IACFUnknown* iHostUnknown)
{
    ACFPtr<IACFComponentFactory> factory;
    // A null host, or one without a factory, yields null rather than an empty map, so callers must
    // check the result.
    if (iHostUnknown == nullptr || ACF_FAILED (factory.QueryFrom (iHostUnknown, IID_IACFComponentFactory)))
        return nullptr;

    std::unique_ptr<AAX_VPropertyMap> map (new AAX_VPropertyMap());
    if (factory)
    {
        void* created = nullptr;
        // On success the factory's reference is adopted, not added to. If creation fails, any
        // object the factory still wrote out is released here.
        if (ACF_SUCCEEDED (factory->CreateInstance (AAXCompID_AAXPropertyMap, nullptr, IID_IAAXPropertyMapV1, &created)))
            map->mIPropertyMap = ACFPtr<AAX_IACFPropertyMap>::adopt (static_cast<AAX_IACFPropertyMap*> (created));
        else if (created != nullptr)
            static_cast<IACFUnknown*> (created)->Release();

        // If creation failed, the map is still returned with no interfaces, and its methods then
        // return their fallbacks.
        if (map->mIPropertyMap)
        {
            map->mIPropertyMapV2.QueryFrom (map->mIPropertyMap.Get(), IID_IAAXPropertyMapV2);
            map->mIPropertyMapV3.QueryFrom (map->mIPropertyMap.Get(), IID_IAAXPropertyMapV3);
        }
    }

    // The description host may be reached through any of these; the first that answers wins.
    if (ACF_FAILED (map->mIDescriptionHost.QueryFrom (iHostUnknown, IID_IAAXDescriptionHostV1)))
        if (ACF_FAILED (map->mIDescriptionHost.QueryFrom (factory.Get(), IID_IAAXDescriptionHostV1)))
            if (ACF_FAILED (map->mIDescriptionHost.QueryFrom (map->mIPropertyMapV2.Get(), IID_IAAXDescriptionHostV1)))
                if (ACF_FAILED (map->mIDescriptionHost.QueryFrom (map->mIPropertyMapV3.Get(), IID_IAAXDescriptionHostV1)))
                    map->mIDescriptionHost.QueryFrom (map->mIPropertyMap.Get(), IID_IAAXDescriptionHostV1);

    // Ownership passes to the caller; NewPropertyMap stores it in its vector.
    return map.release();
}

// Unlike Create, this never returns null. A source that answers no interface still gives a map
// whose calls all take their fallbacks.
AAX_VPropertyMap* AAX_VPropertyMap::Acquire (IACFUnknown* iPropertyMapUnknown)
{
    std::unique_ptr<AAX_VPropertyMap> map (new AAX_VPropertyMap());
    map->QueryVersionsFrom (iPropertyMapUnknown);
    if (ACF_FAILED (map->mIDescriptionHost.QueryFrom (iPropertyMapUnknown, IID_IAAXDescriptionHostV1)) || ! map->mIDescriptionHost)
        map->mIDescriptionHost.QueryFrom (iPropertyMapUnknown, IID_IAAXDescriptionHostV1);
    return map.release();
}

// Each version is asked of the same source on its own, so any subset may end up present.
void AAX_VPropertyMap::QueryVersionsFrom (IACFUnknown* iSource)
{
    mIPropertyMap.QueryFrom (iSource, IID_IAAXPropertyMapV1);
    mIPropertyMapV2.QueryFrom (iSource, IID_IAAXPropertyMapV2);
    mIPropertyMapV3.QueryFrom (iSource, IID_IAAXPropertyMapV3);
}

// Members go in reverse: the local store, the description host, versions 3, 2 and 1.
AAX_VPropertyMap::~AAX_VPropertyMap() = default;

AAX_CBoolean AAX_VPropertyMap::GetProperty (AAX_EProperty iProperty, AAX_CPropertyValue* oValue) const
{
    // Without version 1 the property is reported absent (0), and oValue is left untouched.
    return mIPropertyMap ? mIPropertyMap->GetProperty (iProperty, oValue) : AAX_CBoolean (0);
}

AAX_CBoolean AAX_VPropertyMap::GetPointerProperty (AAX_EProperty iProperty, const void** oValue) const
{
    // With version 3 present, the host answers alone; the local store is read only when version 3
    // is missing, which is also the only case in which AddPointerProperty fills it.
    if (mIPropertyMapV3)
        return mIPropertyMapV3->GetPointerProperty (iProperty, oValue);

    // A null output pointer is reported as "not found" rather than dereferenced.
    if (oValue == nullptr)
        return 0;

    const auto found = mLocalPointerProperties.find (iProperty);
    if (found == mLocalPointerProperties.end())
        return 0;

    *oValue = found->second;
    return 1;
}

AAX_Result AAX_VPropertyMap::AddProperty (AAX_EProperty iProperty, AAX_CPropertyValue iValue)
{
    // Without a description host the host cannot know stem formats past the classic ones.
    if (isStemFormatProperty (iProperty) && ! mIDescriptionHost
        && (uint16_t) (((uint32_t) iValue) >> 16) > 12
        && (uint32_t) iValue != (uint32_t) AAX_eStemFormat_Any
        && (uint32_t) iValue != (uint32_t) AAX_eStemFormat_None)
        return AAX_ERROR_PROPERTY_UNDEFINED;

    // Reached for non-stem properties, whenever a description host exists, and for stem values
    // whose upper 16 bits are 12 or less or that equal Any or None. For example, an upper half of
    // 13 with no host returns AAX_ERROR_PROPERTY_UNDEFINED before the host map is touched.
    return mIPropertyMap ? mIPropertyMap->AddProperty (iProperty, iValue) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::AddPointerProperty (AAX_EProperty iProperty, const char* iValue)
{
    // Only the pointer is passed on, not the characters. In the local store the string must
    // therefore outlive every read of the property.
    return AddPointerProperty (iProperty, static_cast<const void*> (iValue));
}

AAX_Result AAX_VPropertyMap::AddPointerProperty (AAX_EProperty iProperty, const void* iValue)
{
    if (mIPropertyMapV3)
        return mIPropertyMapV3->AddPointerProperty (iProperty, iValue);

    // This ID check applies only to the local fallback; version 3 decides for itself which IDs it
    // accepts.
    if (! IsPointerPropertyID (iProperty))
        return AAX_ERROR_UNIMPLEMENTED;

    // A repeated ID overwrites the earlier pointer.
    mLocalPointerProperties[iProperty] = iValue;
    return AAX_SUCCESS;
}

AAX_Result AAX_VPropertyMap::RemoveProperty (AAX_EProperty iProperty)
{
    return mIPropertyMap ? mIPropertyMap->RemoveProperty (iProperty) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::AddPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad* iPluginIDs, uint32_t iNumPluginIDs)
{
    // ID arrays exist only from version 2 on, so without it the call is reported as unimplemented
    // rather than as a null object.
    return mIPropertyMapV2 ? mIPropertyMapV2->AddPropertyWithIDArray (iProperty, iPluginIDs, iNumPluginIDs) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_CBoolean AAX_VPropertyMap::GetPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad** oPluginIDs, uint32_t* oNumPluginIDs) const
{
    return mIPropertyMapV2 ? mIPropertyMapV2->GetPropertyWithIDArray (iProperty, oPluginIDs, oNumPluginIDs) : AAX_CBoolean (0);
}

IACFUnknown* AAX_VPropertyMap::GetIUnknown() const
{
    // Returns the newest version obtained. The result is null when none was obtained, and callers
    // such as SetProperties then pass that null on.
    if (mIPropertyMapV3)
        return mIPropertyMapV3.Get();
    if (mIPropertyMapV2)
        return mIPropertyMapV2.Get();
    return mIPropertyMap.Get();
}
