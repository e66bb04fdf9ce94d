// AAX_IComponentDescriptor: the description of one algorithm component (its context fields, properties
// and process procedures).
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

// A forward declaration is enough because property maps are used here only by pointer.
class AAX_IPropertyMap;

// A plain library interface with a public virtual destructor, not an ACF interface with fixed
// slots.
class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() {}

    virtual AAX_Result Clear() = 0;                                                                             // 1
    // Each Add method names the algorithm context field, by AAX_CFieldIndex, that the added item
    // occupies.
    virtual AAX_Result AddAudioIn (AAX_CFieldIndex iFieldIndex) = 0;                                            // 2
    virtual AAX_Result AddAudioOut (AAX_CFieldIndex iFieldIndex) = 0;                                           // 3
    virtual AAX_Result AddAudioBufferLength (AAX_CFieldIndex iFieldIndex) = 0;                                  // 4
    virtual AAX_Result AddSampleRate (AAX_CFieldIndex iFieldIndex) = 0;                                         // 5
    virtual AAX_Result AddClock (AAX_CFieldIndex iFieldIndex) = 0;                                              // 6
    virtual AAX_Result AddSideChainIn (AAX_CFieldIndex iFieldIndex) = 0;                                        // 7
    // Leaving out the port type registers a buffered port.
    virtual AAX_Result AddDataInPort (AAX_CFieldIndex iFieldIndex, uint32_t iPacketSize,
                                      AAX_EDataInPortType iPortType = AAX_eDataInPortType_Buffered) = 0;        // 8
    // The stem format is a plain int32_t, and the name is a UTF-8 character array.
    virtual AAX_Result AddAuxOutputStem (AAX_CFieldIndex iFieldIndex, int32_t iStemFormat, const char iNameUTF8[]) = 0; // 9
    // The size is a signed int32_t. The options default to AAX_ePrivateDataOptions_DefaultOptions
    // when left out.
    virtual AAX_Result AddPrivateData (AAX_CFieldIndex iFieldIndex, int32_t iDataSize,
                                       uint32_t iOptions = AAX_ePrivateDataOptions_DefaultOptions) = 0;         // 10
    virtual AAX_Result AddTemporaryData (AAX_CFieldIndex iFieldIndex, uint32_t iDataElementSize) = 0;           // 11
    virtual AAX_Result AddDMAInstance (AAX_CFieldIndex iFieldIndex, int32_t iDMAMode) = 0;                      // 12
    // iMeterIDs must point to at least iMeterCount meter IDs.
    virtual AAX_Result AddMeters (AAX_CFieldIndex iFieldIndex, const AAX_CTypeID* iMeterIDs, uint32_t iMeterCount) = 0; // 13
    // The node is given a type, a name and a channel bit mask.
    virtual AAX_Result AddMIDINode (AAX_CFieldIndex iFieldIndex, AAX_EMIDINodeType iNodeType,
                                    const char iNodeName[], uint32_t iChannelMask) = 0;                         // 14
    virtual AAX_Result AddReservedField (AAX_CFieldIndex iFieldIndex, uint32_t iFieldType) = 0;                 // 15
    /** A new property map owned by this descriptor, or null when the host cannot make one. */
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;                                                             // 16
    /** A new map (owned by this descriptor) holding the source's properties 10 to 401, or null. */
    virtual AAX_IPropertyMap* DuplicatePropertyMap (AAX_IPropertyMap* iPropertyMap) = 0;                        // 17
    // The untyped overload. Every argument after the process procedure defaults to null, so a
    // caller may pass only the procedure.
    virtual AAX_Result AddProcessProc_Native (AAX_CProcessProc iProcessProc, AAX_IPropertyMap* iProperties = nullptr,
                                              AAX_CInstanceInitProc iInstanceInitProc = nullptr,
                                              AAX_CBackgroundProc iBackgroundProc = nullptr,
                                              AAX_CSelector* oProcID = nullptr) = 0;                            // 18
    // Procedures here are named by symbol strings inside a UTF-8 DLL file name rather than passed
    // as pointers. Unlike the native form, iProperties has no default.
    virtual AAX_Result AddProcessProc_TI (const char iDLLFileNameUTF8[], const char iProcessProcSymbol[],
                                          AAX_IPropertyMap* iProperties, const char iInstanceInitProcSymbol[] = nullptr,
                                          const char iBackgroundProcSymbol[] = nullptr,
                                          AAX_CSelector* oProcID = nullptr) = 0;                                // 19
    /** Registers the procedures the map names; writes the IDs and a terminating 0 into oProcIDs. */
    virtual AAX_Result AddProcessProc (AAX_IPropertyMap* iProperties, AAX_CSelector* oProcIDs = nullptr,
                                       int32_t iProcIDsSize = 0) = 0;                                            // 20

    /** Typed front door for the native process procedure: takes a procedure over the algorithm's own
        context type and registers it in its untyped form. */
    template <typename aContextType>
    AAX_Result AddProcessProc_Native (void (AAX_CALLBACK* iProcessProc) (aContextType* const inInstancesBegin[], const void* inInstancesEnd),
                                      AAX_IPropertyMap* iProperties = nullptr,
                                      int32_t (AAX_CALLBACK* iInstanceInitProc) (const aContextType* inInstanceContext, int32_t inAction) = nullptr,
                                      int32_t (AAX_CALLBACK* iBackgroundProc)() = nullptr,
                                      AAX_CSelector* oProcID = nullptr)
    {
        // Each typed function pointer is reinterpreted as its untyped procedure type, and a null
        // pointer stays null. The arguments then match the virtual overload's types exactly, so
        // the call resolves to it rather than back to this template.
        return AddProcessProc_Native (reinterpret_cast<AAX_CProcessProc> (iProcessProc), iProperties,
                                      reinterpret_cast<AAX_CInstanceInitProc> (iInstanceInitProc),
                                      reinterpret_cast<AAX_CBackgroundProc> (iBackgroundProc), oProcID);
    }
};
