// AAX_IPropertyMap: the library's interface to a description property map.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

class IACFUnknown;

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() {}

    /** Out: the value of a property; answers whether it was found. */
    virtual AAX_CBoolean GetProperty (AAX_EProperty iProperty, AAX_CPropertyValue* oValue) const = 0;           // 1
    /** Out: the pointer value of a pointer property; answers whether it was found. */
    virtual AAX_CBoolean GetPointerProperty (AAX_EProperty iProperty, const void** oValue) const = 0;           // 2
    virtual AAX_Result AddProperty (AAX_EProperty iProperty, AAX_CPropertyValue iValue) = 0;                     // 3
    virtual AAX_Result AddPointerProperty (AAX_EProperty iProperty, const char* iValue) = 0;                    // 4
    virtual AAX_Result AddPointerProperty (AAX_EProperty iProperty, const void* iValue) = 0;                    // 5
    virtual AAX_Result RemoveProperty (AAX_EProperty iProperty) = 0;                                            // 6
    virtual AAX_Result AddPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad* iPluginIDs, uint32_t iNumPluginIDs) = 0; // 7
    virtual AAX_CBoolean GetPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad** oPluginIDs, uint32_t* oNumPluginIDs) const = 0; // 8
    /** The host map's unknown (newest version held), or null. */
    virtual IACFUnknown* GetIUnknown() const = 0;                                                               // 9
};
