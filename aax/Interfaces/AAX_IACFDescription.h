// The host's description interfaces: collection, effect and component descriptors, property maps,
// the description host and its feature-info objects. Slot numbers count the three IACFUnknown
// operations as 0 to 2.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "ACFUnknown.h"

/** The host's collection: slots 7 to 11 are the ones the library calls. */
class AAX_IACFCollection : public IACFUnknown
{
public:
    // Slots 3 to 6 belong to the host's own use of the collection; the library never calls them.
    virtual AAX_Result ACFMETHODCALLTYPE HostReserved3() = 0;                                                     // 3
    // These placeholders hold slots 3 to 6 open so that AddEffect lands at slot 7; removing one
    // would shift every later operation.
    virtual AAX_Result ACFMETHODCALLTYPE HostReserved4() = 0;                                                     // 4
    virtual AAX_Result ACFMETHODCALLTYPE HostReserved5() = 0;                                                     // 5
    virtual AAX_Result ACFMETHODCALLTYPE HostReserved6() = 0;                                                     // 6
    // The effect descriptor is passed as its IACFUnknown, keyed by the effect's ID string.
    virtual AAX_Result ACFMETHODCALLTYPE AddEffect (const char* iEffectID, IACFUnknown* iEffectDescriptor) = 0;   // 7
    virtual AAX_Result ACFMETHODCALLTYPE SetManufacturerName (const char* iPackageName) = 0;                      // 8
    virtual AAX_Result ACFMETHODCALLTYPE AddPackageName (const char* iPackageName) = 0;                           // 9
    virtual AAX_Result ACFMETHODCALLTYPE SetPackageVersion (uint32_t iVersion) = 0;                               // 10
    // The collection's properties arrive as a property map object's IACFUnknown, as they do for
    // the effect descriptor at slot 8.
    virtual AAX_Result ACFMETHODCALLTYPE SetProperties (IACFUnknown* iProperties) = 0;                            // 11
protected:
    ~AAX_IACFCollection() = default;
};

/** Effect descriptor version 1: slots 3 to 10. */
class AAX_IACFEffectDescriptor : public IACFUnknown
{
public:
    virtual AAX_Result ACFMETHODCALLTYPE AddComponent (IACFUnknown* iComponentDescriptor) = 0;                     // 3
    virtual AAX_Result ACFMETHODCALLTYPE AddName (const char* iPlugInName) = 0;                                   // 4
    // The category is a uint32_t, wide enough for the AAX_EPlugInCategory bits; for example, EQ |
    // Dynamics = 3.
    virtual AAX_Result ACFMETHODCALLTYPE AddCategory (uint32_t iCategory) = 0;                                    // 5
    // The bypass parameter is tied to one category and named by its AAX_CParamID.
    virtual AAX_Result ACFMETHODCALLTYPE AddCategoryBypassParameter (uint32_t iCategory, AAX_CParamID iParamID) = 0; // 6
    // The procedure is passed as an untyped pointer, and iProcID says which procedure it is.
    virtual AAX_Result ACFMETHODCALLTYPE AddProcPtr (void* iProcPtr, AAX_CProcPtrID iProcID) = 0;                 // 7
    virtual AAX_Result ACFMETHODCALLTYPE SetProperties (IACFUnknown* iProperties) = 0;                            // 8
    virtual AAX_Result ACFMETHODCALLTYPE AddResourceInfo (AAX_EResourceType iResourceType, const char* iInfo) = 0; // 9
    // A meter is described by its ID, its name and a property map, such as one holding Meter_Type
    // (300) and Meter_Orientation (301).
    virtual AAX_Result ACFMETHODCALLTYPE AddMeterDescription (AAX_CTypeID iMeterID, const char* iMeterName, IACFUnknown* iProperties) = 0; // 10
protected:
    ~AAX_IACFEffectDescriptor() = default;
};

/** Effect descriptor version 2: slot 11. */
class AAX_IACFEffectDescriptor_V2 : public AAX_IACFEffectDescriptor
{
public:
    // Version 2 continues the slot numbering at 11. The node name is a character array and
    // iChannelMask is a 32-bit mask.
    virtual AAX_Result ACFMETHODCALLTYPE AddControlMIDINode (AAX_CTypeID iNodeID, AAX_EMIDINodeType iNodeType,
                                                             const char iNodeName[], uint32_t iChannelMask) = 0;   // 11
protected:
    ~AAX_IACFEffectDescriptor_V2() = default;
};

/** Component descriptor version 1: slots 3 to 18. */
class AAX_IACFComponentDescriptor : public IACFUnknown
{
public:
    virtual AAX_Result ACFMETHODCALLTYPE Clear() = 0;                                                             // 3
    // Fields are named by AAX_CFieldIndex, both in this operation and in most of the operations
    // below.
    virtual AAX_Result ACFMETHODCALLTYPE AddReservedField (AAX_CFieldIndex iFieldIndex, uint32_t iFieldType) = 0;  // 4
    virtual AAX_Result ACFMETHODCALLTYPE AddAudioIn (AAX_CFieldIndex iFieldIndex) = 0;                            // 5
    virtual AAX_Result ACFMETHODCALLTYPE AddAudioOut (AAX_CFieldIndex iFieldIndex) = 0;                           // 6
    virtual AAX_Result ACFMETHODCALLTYPE AddAudioBufferLength (AAX_CFieldIndex iFieldIndex) = 0;                  // 7
    virtual AAX_Result ACFMETHODCALLTYPE AddSampleRate (AAX_CFieldIndex iFieldIndex) = 0;                         // 8
    virtual AAX_Result ACFMETHODCALLTYPE AddClock (AAX_CFieldIndex iFieldIndex) = 0;                              // 9
    virtual AAX_Result ACFMETHODCALLTYPE AddSideChainIn (AAX_CFieldIndex iFieldIndex) = 0;                        // 10
    // Adds a data input port with a packet size, made buffered, unbuffered or incremental by
    // iPortType.
    virtual AAX_Result ACFMETHODCALLTYPE AddDataInPort (AAX_CFieldIndex iFieldIndex, uint32_t iPacketSize, AAX_EDataInPortType iPortType) = 0; // 11
    // The stem format is a plain int32_t here, so it takes the AAX_STEM_FORMAT encoding directly;
    // stereo, for example, is 0x00010002.
    virtual AAX_Result ACFMETHODCALLTYPE AddAuxOutputStem (AAX_CFieldIndex iFieldIndex, int32_t iStemFormat, const char iNameUTF8[]) = 0; // 12
    // iDataSize is signed, while iOptions is a uint32_t that takes AAX_EPrivateDataOptions values
    // such as KeepOnReset (1).
    virtual AAX_Result ACFMETHODCALLTYPE AddPrivateData (AAX_CFieldIndex iFieldIndex, int32_t iDataSize, uint32_t iOptions) = 0; // 13
    virtual AAX_Result ACFMETHODCALLTYPE AddDMAInstance (AAX_CFieldIndex iFieldIndex, int32_t iDMAMode) = 0;     // 14
    virtual AAX_Result ACFMETHODCALLTYPE AddMIDINode (AAX_CFieldIndex iFieldIndex, AAX_EMIDINodeType iNodeType,
                                                      const char iNodeName[], uint32_t iChannelMask) = 0;         // 15
    // The native procedures are passed as function pointers, with the instance-init and background
    // procedures beside the main one. The selector of the new procedure comes back through
    // oProcID.
    virtual AAX_Result ACFMETHODCALLTYPE AddProcessProc_Native (AAX_CProcessProc iProcessProc, IACFUnknown* iProperties,
                                                                AAX_CInstanceInitProc iInstanceInitProc,
                                                                AAX_CBackgroundProc iBackgroundProc, AAX_CSelector* oProcID) = 0; // 16
    // The TI procedures are named by symbol strings in a DLL whose file name is given in UTF-8,
    // rather than by function pointers.
    virtual AAX_Result ACFMETHODCALLTYPE AddProcessProc_TI (const char iDLLFileNameUTF8[], const char iProcessProcSymbol[],
                                                            IACFUnknown* iProperties, const char iInstanceInitProcSymbol[],
                                                            const char iBackgroundProcSymbol[], AAX_CSelector* oProcID) = 0; // 17
    // iMeterIDs points at iMeterCount meter IDs for one field.
    virtual AAX_Result ACFMETHODCALLTYPE AddMeters (AAX_CFieldIndex iFieldIndex, const AAX_CTypeID* iMeterIDs, uint32_t iMeterCount) = 0; // 18
protected:
    ~AAX_IACFComponentDescriptor() = default;
};

/** Component descriptor version 2: slot 19. */
class AAX_IACFComponentDescriptor_V2 : public AAX_IACFComponentDescriptor
{
public:
    // Version 2 continues the slot numbering at 19 and adds temporary data with an element size
    // per field.
    virtual AAX_Result ACFMETHODCALLTYPE AddTemporaryData (AAX_CFieldIndex iFieldIndex, uint32_t iDataElementSize) = 0; // 19
protected:
    ~AAX_IACFComponentDescriptor_V2() = default;
};

/** Component descriptor version 3: slot 20 registers every process procedure a property map names. */
class AAX_IACFComponentDescriptor_V3 : public AAX_IACFComponentDescriptor_V2
{
public:
    // The property map names the procedures, and oProcIDs is a caller array with room for
    // iProcIDsSize selectors.
    virtual AAX_Result ACFMETHODCALLTYPE AddProcessProc (IACFUnknown* iProperties, AAX_CSelector* oProcIDs, int32_t iProcIDsSize) = 0; // 20
protected:
    ~AAX_IACFComponentDescriptor_V3() = default;
};

/** Property map version 1: slots 3 to 5. */
class AAX_IACFPropertyMap : public IACFUnknown
{
public:
    // GetProperty answers an AAX_CBoolean rather than an AAX_Result, so its return says whether
    // the property came back and carries no error code.
    virtual AAX_CBoolean ACFMETHODCALLTYPE GetProperty (AAX_EProperty iProperty, AAX_CPropertyValue* oValue) = 0;  // 3
    virtual AAX_Result   ACFMETHODCALLTYPE AddProperty (AAX_EProperty iProperty, AAX_CPropertyValue iValue) = 0;   // 4
    virtual AAX_Result   ACFMETHODCALLTYPE RemoveProperty (AAX_EProperty iProperty) = 0;                          // 5
protected:
    ~AAX_IACFPropertyMap() = default;
};

/** Property map version 2: slots 6 and 7, properties holding plug-in ID triads. */
class AAX_IACFPropertyMap_V2 : public AAX_IACFPropertyMap
{
public:
    // The triads come as an array of iNumPluginIDs entries.
    virtual AAX_Result   ACFMETHODCALLTYPE AddPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad* iPluginIDs, uint32_t iNumPluginIDs) = 0; // 6
    // The getter hands back a pointer to a const triad array and its length, instead of filling a
    // buffer the caller provides.
    virtual AAX_CBoolean ACFMETHODCALLTYPE GetPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad** oPluginIDs, uint32_t* oNumPluginIDs) = 0; // 7
protected:
    ~AAX_IACFPropertyMap_V2() = default;
};

/** Property map version 3: slots 8 and 9, pointer properties. */
class AAX_IACFPropertyMap_V3 : public AAX_IACFPropertyMap_V2
{
public:
    // The pointer properties (36 to 42 in AAX_EProperty) are stored and read here as untyped const
    // pointers.
    virtual AAX_CBoolean ACFMETHODCALLTYPE GetPointerProperty (AAX_EProperty iProperty, const void** oValue) = 0;  // 8
    virtual AAX_Result   ACFMETHODCALLTYPE AddPointerProperty (AAX_EProperty iProperty, const void* iValue) = 0;   // 9
protected:
    ~AAX_IACFPropertyMap_V3() = default;
};

/** The description host: slot 3 hands out the feature object of a feature ID. */
class AAX_IACFDescriptionHost : public IACFUnknown
{
public:
    // The feature is named by its acfUID, and its feature object comes back through
    // oFeatureProperties.
    virtual AAX_Result ACFMETHODCALLTYPE AcquireFeatureProperties (const acfUID& iFeatureID, IACFUnknown** oFeatureProperties) = 0; // 3
protected:
    ~AAX_IACFDescriptionHost() = default;
};

/** A feature's information: slot 3 its support level, slot 4 its property map object. */
class AAX_IACFFeatureInfo : public IACFUnknown
{
public:
    // The answer is an AAX_ESupportLevel, whose zero value is Uninitialized.
    virtual AAX_Result ACFMETHODCALLTYPE SupportLevel (AAX_ESupportLevel* oSupportLevel) = 0;                     // 3
    // The feature's property map object comes back as an IACFUnknown pointer.
    virtual AAX_Result ACFMETHODCALLTYPE AcquireProperties (IACFUnknown** oProperties) = 0;                       // 4
protected:
    ~AAX_IACFFeatureInfo() = default;
};
