// AAX_IController: the library's interface to the host's controller of an effect instance.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

class AAX_IString;
class AAX_IPageTable;

/** Reached by the effect-parameters and GUI objects once the host initialises them. Each operation
    answers the host's result, or AAX_ERROR_NULL_OBJECT / AAX_ERROR_UNIMPLEMENTED when the host lacks
    the interface version that carries it. */
class AAX_IController
{
public:
    virtual ~AAX_IController() {}

    virtual AAX_Result GetEffectID (AAX_IString* oEffectID) const = 0;                               // 1
    virtual AAX_Result GetSampleRate (AAX_CSampleRate* oSampleRate) const = 0;                       // 2
    virtual AAX_Result GetInputStemFormat (AAX_EStemFormat* oStemFormat) const = 0;                  // 3
    virtual AAX_Result GetOutputStemFormat (AAX_EStemFormat* oStemFormat) const = 0;                 // 4
    virtual AAX_Result GetSignalLatency (int32_t* oSamples) const = 0;                               // 5
    virtual AAX_Result GetCycleCount (AAX_EProperty iWhichCycleCount, AAX_CPropertyValue* oNumCycles) const = 0; // 6
    virtual AAX_Result GetTODLocation (AAX_CTimeOfDay* oTODLocation) const = 0;                      // 7
    virtual AAX_Result SetSignalLatency (int32_t iNumSamples) = 0;                                   // 8
    virtual AAX_Result SetCycleCount (AAX_EProperty* iWhichCycleCounts, AAX_CPropertyValue* iValues, int32_t iNumValues) = 0; // 9
    /** Posts a packet of bytes to a field of the algorithm context (called under the dispatcher's mutex). */
    virtual AAX_Result PostPacket (AAX_CFieldIndex iFieldIndex, const void* iPayload, uint32_t iPayloadSize) = 0; // 10
    virtual AAX_Result SendNotification (AAX_CTypeID iNotificationType) = 0;                         // 11
    virtual AAX_Result SendNotification (AAX_CTypeID iNotificationType, const void* iNotificationData, uint32_t iNotificationDataSize) = 0; // 12
    virtual AAX_Result GetCurrentMeterValue (AAX_CTypeID iMeterID, float* oMeterValue) const = 0;    // 13
    virtual AAX_Result GetMeterPeakValue (AAX_CTypeID iMeterID, float* oMeterPeakValue) const = 0;   // 14
    virtual AAX_Result ClearMeterPeakValue (AAX_CTypeID iMeterID) const = 0;                         // 15
    virtual AAX_Result GetMeterCount (uint32_t* oMeterCount) const = 0;                              // 16
    virtual AAX_Result GetMeterClipped (AAX_CTypeID iMeterID, AAX_CBoolean* oClipped) const = 0;     // 17
    virtual AAX_Result ClearMeterClipped (AAX_CTypeID iMeterID) const = 0;                           // 18
    virtual AAX_Result GetNextMIDIPacket (AAX_CFieldIndex* oPort, AAX_CMidiPacket* oPacket) = 0;     // 19
    virtual AAX_Result GetHybridSignalLatency (int32_t* oSamples) const = 0;                         // 20
    /** Writes 0 to the out value when the host lacks version 2. */
    virtual AAX_Result GetCurrentAutomationTimestamp (AAX_CTransportCounter* oTimestamp) const = 0;  // 21
    virtual AAX_Result GetHostName (AAX_IString* oHostName) const = 0;                               // 22
    virtual AAX_Result GetPlugInTargetPlatform (AAX_CTargetPlatform* oTargetPlatform) const = 0;     // 23
    /** Writes 0 to the out value when the host lacks version 3. */
    virtual AAX_Result GetIsAudioSuite (AAX_CBoolean* oIsAudioSuite) const = 0;                      // 24
    /** The table copies answer a new page table that the caller owns, or null. */
    virtual AAX_IPageTable* CreateTableCopyForEffect (AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                                      AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion) const = 0; // 25
    virtual AAX_IPageTable* CreateTableCopyForLayout (const char* iEffectID, const char* iLayoutName,
                                                      uint32_t iTableLayoutVersion) const = 0;      // 26
    virtual AAX_IPageTable* CreateTableCopyForEffectFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                              AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                                              AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion) const = 0; // 27
    virtual AAX_IPageTable* CreateTableCopyForLayoutFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                              const char* iLayoutName, uint32_t iTableLayoutVersion) const = 0; // 28
};
