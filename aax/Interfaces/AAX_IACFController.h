// The host's controller of an effect instance (three versions) and its page-table controller (two).
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"
#include "ACFUnknown.h"

// Only pointers to AAX_IString appear below, so a declaration without the definition is enough.
class AAX_IString;

/** Version 1: slots 3 to 19. */
class AAX_IACFController : public IACFUnknown
{
public:
    // Declaration order is the slot order given by the trailing numbers, and the host and the
    // library must agree on it. Adding, removing or reordering a method shifts every later slot.
    virtual AAX_Result ACFMETHODCALLTYPE GetEffectID (AAX_IString* oEffectID) = 0;                       // 3
    virtual AAX_Result ACFMETHODCALLTYPE GetSampleRate (AAX_CSampleRate* oSampleRate) = 0;               // 4
    virtual AAX_Result ACFMETHODCALLTYPE GetInputStemFormat (AAX_EStemFormat* oStemFormat) = 0;          // 5
    virtual AAX_Result ACFMETHODCALLTYPE GetOutputStemFormat (AAX_EStemFormat* oStemFormat) = 0;         // 6
    virtual AAX_Result ACFMETHODCALLTYPE GetSignalLatency (int32_t* oSamples) = 0;                       // 7
    virtual AAX_Result ACFMETHODCALLTYPE GetCycleCount (AAX_EProperty iWhichCycleCount, AAX_CPropertyValue* oNumCycles) = 0; // 8
    virtual AAX_Result ACFMETHODCALLTYPE GetTODLocation (AAX_CTimeOfDay* oTODLocation) = 0;              // 9
    virtual AAX_Result ACFMETHODCALLTYPE SetSignalLatency (int32_t iNumSamples) = 0;                     // 10
    // The two arrays are parallel, with iNumValues entries each: iWhichCycleCounts[i] names the
    // property whose count is iValues[i].
    virtual AAX_Result ACFMETHODCALLTYPE SetCycleCount (AAX_EProperty* iWhichCycleCounts, AAX_CPropertyValue* iValues, int32_t iNumValues) = 0; // 11
    // The payload is iPayloadSize bytes, posted for the field at iFieldIndex.
    virtual AAX_Result ACFMETHODCALLTYPE PostPacket (AAX_CFieldIndex iFieldIndex, const void* iPayload, uint32_t iPayloadSize) = 0; // 12
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentMeterValue (AAX_CTypeID iMeterID, float* oMeterValue) = 0; // 13
    virtual AAX_Result ACFMETHODCALLTYPE GetMeterPeakValue (AAX_CTypeID iMeterID, float* oMeterPeakValue) = 0; // 14
    virtual AAX_Result ACFMETHODCALLTYPE ClearMeterPeakValue (AAX_CTypeID iMeterID) = 0;                 // 15
    virtual AAX_Result ACFMETHODCALLTYPE GetMeterClipped (AAX_CTypeID iMeterID, AAX_CBoolean* oClipped) = 0; // 16
    virtual AAX_Result ACFMETHODCALLTYPE ClearMeterClipped (AAX_CTypeID iMeterID) = 0;                   // 17
    virtual AAX_Result ACFMETHODCALLTYPE GetMeterCount (uint32_t* oMeterCount) = 0;                      // 18
    // Each call hands back one packet together with the port it belongs to.
    virtual AAX_Result ACFMETHODCALLTYPE GetNextMIDIPacket (AAX_CFieldIndex* oPort, AAX_CMidiPacket* oPacket) = 0; // 19
protected:
    // The destructor is protected and not virtual, so deletion through this pointer doesn't
    // compile; the same pattern holds for every version below.
    ~AAX_IACFController() = default;
};

/** Version 2: slots 20 to 23. */
class AAX_IACFController_V2 : public AAX_IACFController
{
public:
    // Version 2 derives from version 1, so its slots continue at 20 and a version 2 pointer serves
    // wherever version 1 is expected. iNotificationType takes codes such as the
    // AAX_ENotificationEvent values, with iNotificationDataSize bytes of data.
    virtual AAX_Result ACFMETHODCALLTYPE SendNotification (AAX_CTypeID iNotificationType, const void* iNotificationData, uint32_t iNotificationDataSize) = 0; // 20
    virtual AAX_Result ACFMETHODCALLTYPE GetHybridSignalLatency (int32_t* oSamples) = 0;                 // 21
    virtual AAX_Result ACFMETHODCALLTYPE GetCurrentAutomationTimestamp (AAX_CTransportCounter* oTimestamp) = 0; // 22
    virtual AAX_Result ACFMETHODCALLTYPE GetHostName (AAX_IString* oHostName) = 0;                       // 23
protected:
    ~AAX_IACFController_V2() = default;
};

/** Version 3: slots 24 and 25. */
class AAX_IACFController_V3 : public AAX_IACFController_V2
{
public:
    // Version 3 adds two queries on top of version 2, continuing the slot numbering at 24.
    virtual AAX_Result ACFMETHODCALLTYPE GetPlugInTargetPlatform (AAX_CTargetPlatform* oTargetPlatform) = 0; // 24
    virtual AAX_Result ACFMETHODCALLTYPE GetIsAudioSuite (AAX_CBoolean* oIsAudioSuite) = 0;              // 25
protected:
    ~AAX_IACFController_V3() = default;
};

/** Page-table controller version 1: slots 3 and 4 fill a host page table given as its unknown. */
class AAX_IACFPageTableController : public IACFUnknown
{
public:
    // The effect is named by the property values of its manufacturer, product and plug-in IDs.
    // oTable is an object the caller supplies for the host to fill; it is not a pointer the host
    // sets.
    virtual AAX_Result ACFMETHODCALLTYPE CopyTableForEffect (AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                                             AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion,
                                                             IACFUnknown* oTable) = 0;                   // 3
    // Here the effect is named by its ID string and the table by a layout name, with the same
    // layout version and table object as slot 3.
    virtual AAX_Result ACFMETHODCALLTYPE CopyTableOfLayoutForEffect (const char* iEffectID, const char* iLayoutName,
                                                                     uint32_t iTableLayoutVersion, IACFUnknown* oTable) = 0; // 4
protected:
    ~AAX_IACFPageTableController() = default;
};

/** Page-table controller version 2: slots 5 and 6 read the table from a file. */
class AAX_IACFPageTableController_V2 : public AAX_IACFPageTableController
{
public:
    // The version 2 operations take the same effect or layout arguments as slots 3 and 4, plus a
    // file path and its AAX_ETextEncoding, for example AAX_eTextEncoding_UTF8 (0).
    virtual AAX_Result ACFMETHODCALLTYPE CopyTableForEffectFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                                     AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                                                     AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion,
                                                                     IACFUnknown* oTable) = 0;           // 5
    virtual AAX_Result ACFMETHODCALLTYPE CopyTableOfLayoutFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                                    const char* iLayoutName, uint32_t iTableLayoutVersion,
                                                                    IACFUnknown* oTable) = 0;            // 6
protected:
    ~AAX_IACFPageTableController_V2() = default;
};
