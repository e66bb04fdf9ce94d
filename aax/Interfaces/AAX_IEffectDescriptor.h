// AAX_IEffectDescriptor: the description of one effect (names, category, procedures, components).
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

// Forward declarations are enough because both types are used here only by pointer.
class AAX_IComponentDescriptor;
class AAX_IPropertyMap;

// A plain library interface with a public virtual destructor.
class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() {}

    /** A new component descriptor owned by this descriptor. */
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;                                             // 1
    // Takes a component descriptor pointer, the type that NewComponentDescriptor answers.
    virtual AAX_Result AddComponent (AAX_IComponentDescriptor* iComponentDescriptor) = 0;                       // 2
    virtual AAX_Result AddName (const char* iPlugInName) = 0;                                                   // 3
    virtual AAX_Result AddCategory (uint32_t iCategory) = 0;                                                    // 4
    // Ties a bypass parameter ID to one category value.
    virtual AAX_Result AddCategoryBypassParameter (uint32_t iCategory, AAX_CParamID iParamID) = 0;              // 5
    // The procedure comes as an untyped void pointer, and iProcID identifies which procedure it
    // is.
    virtual AAX_Result AddProcPtr (void* iProcPtr, AAX_CProcPtrID iProcID) = 0;                                 // 6
    /** A new property map owned by this descriptor, or null. */
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;                                                             // 7
    virtual AAX_Result SetProperties (AAX_IPropertyMap* iProperties) = 0;                                       // 8
    virtual AAX_Result AddResourceInfo (AAX_EResourceType iResourceType, const char* iInfo) = 0;                // 9
    // A meter is described by its type ID, a name and an optional property map pointer.
    virtual AAX_Result AddMeterDescription (AAX_CTypeID iMeterID, const char* iMeterName, AAX_IPropertyMap* iProperties) = 0; // 10
    // Mirrors the component descriptor's AddMIDINode, but the node is keyed by a type ID instead
    // of a context field index.
    virtual AAX_Result AddControlMIDINode (AAX_CTypeID iNodeID, AAX_EMIDINodeType iNodeType,
                                           const char iNodeName[], uint32_t iChannelMask) = 0;                  // 11
};
