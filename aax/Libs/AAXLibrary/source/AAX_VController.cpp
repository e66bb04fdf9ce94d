/*
 * Wraps the host's controller object for a plug-in instance. The constructor queries up to three
 * controller versions, two page-table controller versions and the component factory from one host
 * object, and each call forwards to the version that provides it. A missing version 1 gives a
 * null-object result, while calls that need version 2 or 3 give an unimplemented result on older
 * hosts. The page-table calls create an empty table through the factory, let the host fill it, and
 * wrap it only on success.
 */
#include "AAX_VController.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VPageTable.h"

AAX_VController::AAX_VController (IACFUnknown* pUnknown)
{
    // A null host leaves every interface empty, so every call then returns its fallback.
    if (pUnknown == nullptr)
        return;

    mIController.QueryFrom (pUnknown, IID_IAAXControllerV1);
    mIControllerV2.QueryFrom (pUnknown, IID_IAAXControllerV2);
    mIControllerV3.QueryFrom (pUnknown, IID_IAAXControllerV3);
    mIPageTableController.QueryFrom (pUnknown, IID_IAAXPageTableControllerV1);
    // Each query stands alone, so a host may offer any mix of versions, and each call below checks
    // only the one it uses.
    mIPageTableControllerV2.QueryFrom (pUnknown, IID_IAAXPageTableControllerV2);
    // A host without a factory only loses the page-table copies.
    mComponentFactory.QueryFrom (pUnknown, IID_IACFComponentFactory);
}

// Members release newest first: factory, page-table controllers 2 and 1, controllers 3, 2 and 1.
AAX_VController::~AAX_VController() = default;

#define AAX_FORWARD(aPtr, aFallback, aCall) return (aPtr) ? (aPtr)->aCall : (aFallback)

AAX_Result AAX_VController::GetEffectID (AAX_IString* o) const                 { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetEffectID (o)); }
AAX_Result AAX_VController::GetSampleRate (AAX_CSampleRate* o) const           { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetSampleRate (o)); }
AAX_Result AAX_VController::GetInputStemFormat (AAX_EStemFormat* o) const      { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetInputStemFormat (o)); }
AAX_Result AAX_VController::GetOutputStemFormat (AAX_EStemFormat* o) const     { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetOutputStemFormat (o)); }
AAX_Result AAX_VController::GetSignalLatency (int32_t* o) const                { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetSignalLatency (o)); }
AAX_Result AAX_VController::GetCycleCount (AAX_EProperty w, AAX_CPropertyValue* o) const { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetCycleCount (w, o)); }
AAX_Result AAX_VController::GetTODLocation (AAX_CTimeOfDay* o) const           { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetTODLocation (o)); }
AAX_Result AAX_VController::SetSignalLatency (int32_t n)                       { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, SetSignalLatency (n)); }
AAX_Result AAX_VController::SetCycleCount (AAX_EProperty* w, AAX_CPropertyValue* v, int32_t n) { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, SetCycleCount (w, v, n)); }
AAX_Result AAX_VController::PostPacket (AAX_CFieldIndex f, const void* p, uint32_t s) { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, PostPacket (f, p, s)); }
// The short form sends the notification with no data: a null pointer and a size of 0.
AAX_Result AAX_VController::SendNotification (AAX_CTypeID t)                   { AAX_FORWARD (mIControllerV2, AAX_ERROR_UNIMPLEMENTED, SendNotification (t, nullptr, 0)); }
AAX_Result AAX_VController::SendNotification (AAX_CTypeID t, const void* d, uint32_t s) { AAX_FORWARD (mIControllerV2, AAX_ERROR_UNIMPLEMENTED, SendNotification (t, d, s)); }
AAX_Result AAX_VController::GetCurrentMeterValue (AAX_CTypeID m, float* o) const { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetCurrentMeterValue (m, o)); }
AAX_Result AAX_VController::GetMeterPeakValue (AAX_CTypeID m, float* o) const  { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetMeterPeakValue (m, o)); }
AAX_Result AAX_VController::ClearMeterPeakValue (AAX_CTypeID m) const          { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, ClearMeterPeakValue (m)); }
AAX_Result AAX_VController::GetMeterCount (uint32_t* o) const                  { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetMeterCount (o)); }
AAX_Result AAX_VController::GetMeterClipped (AAX_CTypeID m, AAX_CBoolean* o) const { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetMeterClipped (m, o)); }
AAX_Result AAX_VController::ClearMeterClipped (AAX_CTypeID m) const            { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, ClearMeterClipped (m)); }
AAX_Result AAX_VController::GetNextMIDIPacket (AAX_CFieldIndex* p, AAX_CMidiPacket* o) { AAX_FORWARD (mIController, AAX_ERROR_NULL_OBJECT, GetNextMIDIPacket (p, o)); }
AAX_Result AAX_VController::GetHybridSignalLatency (int32_t* o) const          { AAX_FORWARD (mIControllerV2, AAX_ERROR_UNIMPLEMENTED, GetHybridSignalLatency (o)); }
AAX_Result AAX_VController::GetHostName (AAX_IString* o) const                 { AAX_FORWARD (mIControllerV2, AAX_ERROR_UNIMPLEMENTED, GetHostName (o)); }
AAX_Result AAX_VController::GetPlugInTargetPlatform (AAX_CTargetPlatform* o) const { AAX_FORWARD (mIControllerV3, AAX_ERROR_UNIMPLEMENTED, GetPlugInTargetPlatform (o)); }

AAX_Result AAX_VController::GetCurrentAutomationTimestamp (AAX_CTransportCounter* oTimestamp) const
{
    // Without version 2, the timestamp is set to 0 as well as the result being unimplemented, so a
    // caller that ignores the result still reads a defined value.
    if (mIControllerV2)
        return mIControllerV2->GetCurrentAutomationTimestamp (oTimestamp);

    if (oTimestamp != nullptr)
        *oTimestamp = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VController::GetIsAudioSuite (AAX_CBoolean* oIsAudioSuite) const
{
    if (mIControllerV3)
        return mIControllerV3->GetIsAudioSuite (oIsAudioSuite);

    // The framework reads the answer whatever the result: leave it a defined "no".
    if (oIsAudioSuite != nullptr)
        *oIsAudioSuite = 0;
    return AAX_ERROR_UNIMPLEMENTED;
}

#undef AAX_FORWARD

// Returns an empty pointer when the host has no factory or creation fails; the page-table calls
// then pass that null table on to the host unchanged.
ACFPtr<IACFUnknown> AAX_VController::CreateEmptyPageTable() const
{
    ACFPtr<IACFUnknown> table;
    if (! mComponentFactory)
        return table;

    // The table is requested through the version 2 page-table interface but held through the plain
    // unknown pointer.
    const acfResult result = mComponentFactory->CreateInstance (AAXCompID_PageTable, nullptr, IID_IAAXPageTableV2, table.Out());
    if (ACF_FAILED (result))
        table.Reset(); // release whatever a failed creation handed out
    return table;
}

// Wraps the table only when the host reported success and a table exists. Either way the caller's
// reference is dropped here, and a returned wrapper is a new heap object that this class keeps no
// hold on.
AAX_IPageTable* AAX_VController::WrapFilledTable (AAX_Result iHostResult, ACFPtr<IACFUnknown>& ioTable)
{
    AAX_IPageTable* wrapped = nullptr;
    if (iHostResult == AAX_SUCCESS && ioTable)
        wrapped = new AAX_VPageTable (ioTable.Get());
    ioTable.Reset();
    return wrapped;
}

// Needs version 1 of the page-table controller; without it nothing is created and null is
// returned.
AAX_IPageTable* AAX_VController::CreateTableCopyForEffect (AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                                           AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion) const
{
    if (! mIPageTableController)
        return nullptr;

    ACFPtr<IACFUnknown> table = CreateEmptyPageTable();
    // The host copies the effect's table into the empty one, selected by manufacturer, product and
    // plug-in IDs and the requested layout version.
    const AAX_Result result = mIPageTableController->CopyTableForEffect (iManufacturerID, iProductID, iPlugInID,
                                                                         iTableLayoutVersion, table.Get());
    return WrapFilledTable (result, table);
}

AAX_IPageTable* AAX_VController::CreateTableCopyForLayout (const char* iEffectID, const char* iLayoutName, uint32_t iTableLayoutVersion) const
{
    if (! mIPageTableController)
        return nullptr;

    ACFPtr<IACFUnknown> table = CreateEmptyPageTable();
    // Same flow as the copy above, but the table is selected by effect ID and layout name.
    const AAX_Result result = mIPageTableController->CopyTableOfLayoutForEffect (iEffectID, iLayoutName, iTableLayoutVersion, table.Get());
    return WrapFilledTable (result, table);
}

AAX_IPageTable* AAX_VController::CreateTableCopyForEffectFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                                   AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID,
                                                                   AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion) const
{
    // The file-based copies need version 2 of the page-table controller, so older hosts get null
    // here.
    if (! mIPageTableControllerV2)
        return nullptr;

    ACFPtr<IACFUnknown> table = CreateEmptyPageTable();
    const AAX_Result result = mIPageTableControllerV2->CopyTableForEffectFromFile (iPageTableFilePath, iFilePathEncoding, iManufacturerID,
                                                                                   iProductID, iPlugInID, iTableLayoutVersion, table.Get());
    return WrapFilledTable (result, table);
}

// Same as the effect copy from file, but selected by layout name rather than by IDs.
AAX_IPageTable* AAX_VController::CreateTableCopyForLayoutFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding,
                                                                   const char* iLayoutName, uint32_t iTableLayoutVersion) const
{
    if (! mIPageTableControllerV2)
        return nullptr;

    ACFPtr<IACFUnknown> table = CreateEmptyPageTable();
    const AAX_Result result = mIPageTableControllerV2->CopyTableOfLayoutFromFile (iPageTableFilePath, iFilePathEncoding, iLayoutName,
                                                                                  iTableLayoutVersion, table.Get());
    return WrapFilledTable (result, table);
}
