// AAX_VController: the controller wrapper over the host's controller interfaces.
#pragma once

#include "ACFPtr.h"
#include "AAX_IController.h"
#include "AAX_IACFController.h"

/** Queries controller versions 1 to 3, page-table controller versions 1 and 2 and the component
    factory from the unknown given at initialisation (each stays null when the host does not offer it). */
class AAX_VController : public AAX_IController
{
public:
    explicit AAX_VController (IACFUnknown* pUnknown);
    // Members are destroyed in reverse declaration order, so the component factory goes first and
    // the version-1 controller last.
    ~AAX_VController() override;

    AAX_Result GetEffectID (AAX_IString* oEffectID) const override;
    AAX_Result GetSampleRate (AAX_CSampleRate* oSampleRate) const override;
    AAX_Result GetInputStemFormat (AAX_EStemFormat* oStemFormat) const override;
    AAX_Result GetOutputStemFormat (AAX_EStemFormat* oStemFormat) const override;
    AAX_Result GetSignalLatency (int32_t* oSamples) const override;
    // iWhichCycleCount picks which cycle-count property is read into oNumCycles.
    AAX_Result GetCycleCount (AAX_EProperty iWhichCycleCount, AAX_CPropertyValue* oNumCycles) const override;
    AAX_Result GetTODLocation (AAX_CTimeOfDay* oTODLocation) const override;
    AAX_Result SetSignalLatency (int32_t iNumSamples) override;
    // iWhichCycleCounts and iValues are parallel arrays of iNumValues entries: entry i of one is
    // paired with entry i of the other.
    AAX_Result SetCycleCount (AAX_EProperty* iWhichCycleCounts, AAX_CPropertyValue* iValues, int32_t iNumValues) override;
    // iPayloadSize counts the bytes at iPayload that go to the field at iFieldIndex.
    AAX_Result PostPacket (AAX_CFieldIndex iFieldIndex, const void* iPayload, uint32_t iPayloadSize) override;
    AAX_Result SendNotification (AAX_CTypeID iNotificationType) override;
    // Carries iNotificationDataSize bytes of data with the notification; the overload above sends
    // the type alone.
    AAX_Result SendNotification (AAX_CTypeID iNotificationType, const void* iNotificationData, uint32_t iNotificationDataSize) override;
    AAX_Result GetCurrentMeterValue (AAX_CTypeID iMeterID, float* oMeterValue) const override;
    AAX_Result GetMeterPeakValue (AAX_CTypeID iMeterID, float* oMeterPeakValue) const override;
    AAX_Result ClearMeterPeakValue (AAX_CTypeID iMeterID) const override;
    AAX_Result GetMeterCount (uint32_t* oMeterCount) const override;
    AAX_Result GetMeterClipped (AAX_CTypeID iMeterID, AAX_CBoolean* oClipped) const override;
    AAX_Result ClearMeterClipped (AAX_CTypeID iMeterID) const override;
    // Not const, unlike the meter queries; the packet and the port it belongs to come back through
    // the two out-pointers.
    AAX_Result GetNextMIDIPacket (AAX_CFieldIndex* oPort, AAX_CMidiPacket* oPacket) override;
    AAX_Result GetHybridSignalLatency (int32_t* oSamples) const override;
    AAX_Result GetCurrentAutomationTimestamp (AAX_CTransportCounter* oTimestamp) const override;
    AAX_Result GetHostName (AAX_IString* oHostName) const override;
    AAX_Result GetPlugInTargetPlatform (AAX_CTargetPlatform* oTargetPlatform) const override;
    AAX_Result GetIsAudioSuite (AAX_CBoolean* oIsAudioSuite) const override;
    // Identifies the effect by its manufacturer, product and plug-in IDs, with iTableLayoutVersion
    // giving the layout version wanted.
    AAX_IPageTable* CreateTableCopyForEffect (AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                              AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion) const override;
    // Selects the table by effect ID and layout name instead of the three numeric IDs.
    AAX_IPageTable* CreateTableCopyForLayout (const char* iEffectID, const char* iLayoutName, uint32_t iTableLayoutVersion) const override;
    // Reads the table from a file, with iFilePathEncoding telling how the path text is encoded.
    AAX_IPageTable* CreateTableCopyForEffectFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                      AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                                      AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion) const override;
    AAX_IPageTable* CreateTableCopyForLayoutFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                      const char* iLayoutName, uint32_t iTableLayoutVersion) const override;

private:
    /** A new, empty host page table (version-2 interface) from the factory, or null. */
    ACFPtr<IACFUnknown> CreateEmptyPageTable() const;
    /** Wraps the table when the host filled it (result 0); the raw reference is released either way. */
    static AAX_IPageTable* WrapFilledTable (AAX_Result iHostResult, ACFPtr<IACFUnknown>& ioTable);

    // Controller versions 1 to 3 are held separately, so a host offering only version 1 leaves the
    // V2 and V3 members null.
    ACFPtr<AAX_IACFController>             mIController;
    ACFPtr<AAX_IACFController_V2>          mIControllerV2;
    ACFPtr<AAX_IACFController_V3>          mIControllerV3;
    // The page-table controllers are queried independently of the controller versions, so either
    // group can be present without the other.
    ACFPtr<AAX_IACFPageTableController>    mIPageTableController;
    ACFPtr<AAX_IACFPageTableController_V2> mIPageTableControllerV2;
    // Source of the empty host page tables that CreateEmptyPageTable returns.
    ACFPtr<IACFComponentFactory>           mComponentFactory;
};
