// AAX_ICollection: the collection of effects a module describes at registration.
#pragma once

#include "AAX.h"

class AAX_IEffectDescriptor;
class AAX_IPropertyMap;
class AAX_IDescriptionHost;
class IACFDefinition;

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() {}

    /** A new effect descriptor owned by the collection. */
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;                                                         // 1
    virtual AAX_Result AddEffect (const char* iEffectID, AAX_IEffectDescriptor* iEffectDescriptor) = 0;         // 2
    virtual AAX_Result SetManufacturerName (const char* iPackageName) = 0;                                      // 3
    virtual AAX_Result AddPackageName (const char* iPackageName) = 0;                                           // 4
    virtual AAX_Result SetPackageVersion (uint32_t iVersion) = 0;                                               // 5
    /** A new property map owned by the collection, or null. */
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;                                                             // 6
    virtual AAX_Result SetProperties (AAX_IPropertyMap* iProperties) = 0;                                       // 7
    /** The description host, or null when the host offers none. */
    virtual const AAX_IDescriptionHost* DescriptionHost() const = 0;                                            // 8
    virtual AAX_IDescriptionHost* DescriptionHost() = 0;                                                        // 9
    /** The host's definition interface (may be null). */
    virtual IACFDefinition* HostDefinition() const = 0;                                                         // 10
};
