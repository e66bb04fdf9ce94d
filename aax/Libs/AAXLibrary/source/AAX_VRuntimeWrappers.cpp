// The run-time wrappers other than the controller: transport, automation delegate, view container,
// host services, page table, host-processor delegate and private-data access.
#include "AAX_VAutomationDelegate.h"
#include "AAX_VHostProcessorDelegate.h"
#include "AAX_VHostServices.h"
#include "AAX_VPageTable.h"
#include "AAX_VPrivateDataAccess.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"

#include "AAX_Errors.h"
#include "AAX_Trace.h"
#include "AAX_UIDs.h"

// Returns the call's result through the pointer when it is set, else the fallback. aPtr is
// evaluated twice, so only plain members are passed. The fallback tells the caller which case it
// hit: AAX_ERROR_NULL_OBJECT for a missing base interface, AAX_ERROR_UNIMPLEMENTED for a missing
// newer version, and 0, nullptr or AAX_SUCCESS for methods that return no result code.
#define AAX_FORWARD(aPtr, aFallback, aCall) return (aPtr) ? (aPtr)->aCall : (aFallback)

//==============================================================================
AAX_VTransport::AAX_VTransport (IACFUnknown* pUnknown)
{
    // A null unknown leaves all three versions empty, so every transport query takes its fallback.
    if (pUnknown == nullptr)
        return;
    // Each version is queried independently, so a host may offer version 1 alone, or version 3
    // without version 2.
    mITransport.QueryFrom (pUnknown, IID_IAAXTransportV1);
    mITransportV2.QueryFrom (pUnknown, IID_IAAXTransportV2);
    mITransportV3.QueryFrom (pUnknown, IID_IAAXTransportV3);
}

AAX_VTransport::~AAX_VTransport() = default;

// The base queries need version 1 and report AAX_ERROR_NULL_OBJECT without it.
AAX_Result AAX_VTransport::GetCurrentTempo (double* o) const                              { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTempo (o)); }
AAX_Result AAX_VTransport::GetCurrentMeter (int32_t* n, int32_t* d) const                 { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentMeter (n, d)); }
AAX_Result AAX_VTransport::IsTransportPlaying (bool* o) const                             { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, IsTransportPlaying (o)); }
AAX_Result AAX_VTransport::GetCurrentTickPosition (int64_t* o) const                      { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTickPosition (o)); }
AAX_Result AAX_VTransport::GetCurrentLoopPosition (bool* l, int64_t* s, int64_t* e) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentLoopPosition (l, s, e)); }
AAX_Result AAX_VTransport::GetCurrentNativeSampleLocation (int64_t* o) const              { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentNativeSampleLocation (o)); }
AAX_Result AAX_VTransport::GetCustomTickPosition (int64_t* o, int64_t s) const            { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCustomTickPosition (o, s)); }
AAX_Result AAX_VTransport::GetBarBeatPosition (int32_t* b, int32_t* bt, int64_t* t, int64_t s) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetBarBeatPosition (b, bt, t, s)); }
AAX_Result AAX_VTransport::GetTicksPerQuarter (uint32_t* o) const                         { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetTicksPerQuarter (o)); }
AAX_Result AAX_VTransport::GetCurrentTicksPerBeat (uint32_t* o) const                     { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTicksPerBeat (o)); }
// Version-2 queries report AAX_ERROR_UNIMPLEMENTED, which separates a transport that lacks them
// from one that is missing altogether.
AAX_Result AAX_VTransport::GetTimelineSelectionStartPosition (int64_t* o) const           { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, GetTimelineSelectionStartPosition (o)); }
AAX_Result AAX_VTransport::GetTimeCodeInfo (AAX_EFrameRate* r, int32_t* o) const          { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, GetTimeCodeInfo (r, o)); }
AAX_Result AAX_VTransport::GetFeetFramesInfo (AAX_EFeetFramesRate* r, int64_t* o) const   { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, GetFeetFramesInfo (r, o)); }
AAX_Result AAX_VTransport::IsMetronomeEnabled (int32_t* o) const                          { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, IsMetronomeEnabled (o)); }
// Only the version-3 pointer is checked here, regardless of whether version 2 was found.
AAX_Result AAX_VTransport::GetHDTimeCodeInfo (AAX_EFrameRate* r, int64_t* o) const        { AAX_FORWARD (mITransportV3, AAX_ERROR_UNIMPLEMENTED, GetHDTimeCodeInfo (r, o)); }

//==============================================================================
AAX_VAutomationDelegate::AAX_VAutomationDelegate (IACFUnknown* pUnknown)
{
    // The single version is looked up only for a non-null unknown. Every method below reports
    // AAX_ERROR_NULL_OBJECT when it is missing.
    if (pUnknown != nullptr)
        mIAutomationDelegate.QueryFrom (pUnknown, IID_IAAXAutomationDelegateV1);
}

AAX_VAutomationDelegate::~AAX_VAutomationDelegate() = default;

AAX_Result AAX_VAutomationDelegate::RegisterParameter (AAX_CParamID id)              { AAX_FORWARD (mIAutomationDelegate, AAX_ERROR_NULL_OBJECT, RegisterParameter (id)); }
AAX_Result AAX_VAutomationDelegate::UnregisterParameter (AAX_CParamID id)            { AAX_FORWARD (mIAutomationDelegate, AAX_ERROR_NULL_OBJECT, UnregisterParameter (id)); }
// The two posting calls are const on the wrapper but otherwise forward like the rest.
AAX_Result AAX_VAutomationDelegate::PostSetValueRequest (AAX_CParamID id, double v) const { AAX_FORWARD (mIAutomationDelegate, AAX_ERROR_NULL_OBJECT, PostSetValueRequest (id, v)); }
AAX_Result AAX_VAutomationDelegate::PostCurrentValue (AAX_CParamID id, double v) const { AAX_FORWARD (mIAutomationDelegate, AAX_ERROR_NULL_OBJECT, PostCurrentValue (id, v)); }
AAX_Result AAX_VAutomationDelegate::PostTouchRequest (AAX_CParamID id)               { AAX_FORWARD (mIAutomationDelegate, AAX_ERROR_NULL_OBJECT, PostTouchRequest (id)); }
AAX_Result AAX_VAutomationDelegate::PostReleaseRequest (AAX_CParamID id)             { AAX_FORWARD (mIAutomationDelegate, AAX_ERROR_NULL_OBJECT, PostReleaseRequest (id)); }
// The touch state is written through o only when the delegate exists; otherwise o is left as the
// caller set it.
AAX_Result AAX_VAutomationDelegate::GetTouchState (AAX_CParamID id, AAX_CBoolean* o) { AAX_FORWARD (mIAutomationDelegate, AAX_ERROR_NULL_OBJECT, GetTouchState (id, o)); }

//==============================================================================
AAX_VViewContainer::AAX_VViewContainer (IACFUnknown* pUnknown)
{
    // A null unknown leaves both container pointers empty.
    if (pUnknown == nullptr)
        return;

    void* p = nullptr;
    // Raw QueryInterface through a void* is used, and the pointer is stored only on success. The
    // two versions are looked up independently, so the multi-parameter calls can work while the
    // version-1 calls fall back.
    if (ACF_SUCCEEDED (pUnknown->QueryInterface (IID_IAAXViewContainerV1, &p)))
        mIViewContainer = static_cast<AAX_IACFViewContainer*> (p);
    // Starts the second query from null, so it does not begin with the version-1 pointer.
    p = nullptr;
    if (ACF_SUCCEEDED (pUnknown->QueryInterface (IID_IAAXViewContainerV2, &p)))
        mIViewContainerV2 = static_cast<AAX_IACFViewContainer_V2*> (p);
}

AAX_VViewContainer::~AAX_VViewContainer()
{
    // The container is only detached, never released: the host owns it and tears it down itself.
    try
    {
        // Each pointer is detached in its own try block, so a thrown AAX_Result on the first still
        // lets the second run, and neither escapes the destructor; both are only traced.
        mIViewContainer = nullptr;
    }
    catch (const AAX_Result& result)
    {
        AAX_Trace (AAX_eTracePriority_Failure, "AAX_VViewContainer error when detaching mIViewContainer: %d", (int) result);
    }

    try
    {
        mIViewContainerV2 = nullptr;
    }
    catch (const AAX_Result& result)
    {
        AAX_Trace (AAX_eTracePriority_Failure, "AAX_VViewContainer error when detaching mIViewContainerV2: %d", (int) result);
    }
}

// Without a container, GetType gives 0 and GetPtr gives null, so callers must treat those as "no
// view".
int32_t AAX_VViewContainer::GetType()                                   { AAX_FORWARD (mIViewContainer, 0, GetType()); }
void* AAX_VViewContainer::GetPtr()                                      { AAX_FORWARD (mIViewContainer, nullptr, GetPtr()); }
AAX_Result AAX_VViewContainer::GetModifiers (uint32_t* o)               { AAX_FORWARD (mIViewContainer, AAX_ERROR_UNIMPLEMENTED, GetModifiers (o)); }
// Unlike its neighbours, a resize with no container reports AAX_SUCCESS rather than an error.
AAX_Result AAX_VViewContainer::SetViewSize (const AAX_Point& s)         { AAX_FORWARD (mIViewContainer, AAX_SUCCESS, SetViewSize (s)); }
// Single-parameter mouse events need version 1, while the multiple-parameter ones below need
// version 2.
AAX_Result AAX_VViewContainer::HandleParameterMouseDown (AAX_CParamID id, uint32_t m) { AAX_FORWARD (mIViewContainer, AAX_ERROR_UNIMPLEMENTED, HandleParameterMouseDown (id, m)); }
AAX_Result AAX_VViewContainer::HandleParameterMouseDrag (AAX_CParamID id, uint32_t m) { AAX_FORWARD (mIViewContainer, AAX_ERROR_UNIMPLEMENTED, HandleParameterMouseDrag (id, m)); }
AAX_Result AAX_VViewContainer::HandleParameterMouseUp (AAX_CParamID id, uint32_t m)   { AAX_FORWARD (mIViewContainer, AAX_ERROR_UNIMPLEMENTED, HandleParameterMouseUp (id, m)); }
AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDown (const AAX_CParamID* ids, uint32_t n, uint32_t m) { AAX_FORWARD (mIViewContainerV2, AAX_ERROR_UNIMPLEMENTED, HandleMultipleParametersMouseDown (ids, n, m)); }
AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDrag (const AAX_CParamID* ids, uint32_t n, uint32_t m) { AAX_FORWARD (mIViewContainerV2, AAX_ERROR_UNIMPLEMENTED, HandleMultipleParametersMouseDrag (ids, n, m)); }
AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseUp (const AAX_CParamID* ids, uint32_t n, uint32_t m)   { AAX_FORWARD (mIViewContainerV2, AAX_ERROR_UNIMPLEMENTED, HandleMultipleParametersMouseUp (ids, n, m)); }

//==============================================================================
AAX_VHostServices::AAX_VHostServices (IACFUnknown* pUnkHost)
{
    // Host services are created through the factory, not queried from pUnkHost, and a missing
    // factory leaves all three versions empty.
    const ACFPtr<IACFComponentFactory> factory = ACFQueryComponentFactory (pUnkHost);
    if (! factory)
        return;

    // Each version is its own CreateInstance request with its status discarded, so any of them can
    // be missing independently.
    factory->CreateInstance (AAXCompID_HostServices, nullptr, IID_IAAXHostServicesV1, mIACFHostServices.Out());
    factory->CreateInstance (AAXCompID_HostServices, nullptr, IID_IAAXHostServicesV2, mIACFHostServicesV2.Out());
    factory->CreateInstance (AAXCompID_HostServices, nullptr, IID_IAAXHostServicesV3, mIACFHostServicesV3.Out());
}

AAX_VHostServices::~AAX_VHostServices() = default;

// Assert handling needs version 3 and falls back to AAX_ERROR_NULL_OBJECT, whereas StackTrace,
// which needs version 2, falls back to AAX_ERROR_UNIMPLEMENTED.
AAX_Result AAX_VHostServices::HandleAssertFailure (const char* f, int32_t l, const char* n, int32_t fl) const { AAX_FORWARD (mIACFHostServicesV3, AAX_ERROR_NULL_OBJECT, HandleAssertFailure (f, l, n, fl)); }
AAX_Result AAX_VHostServices::Trace (int32_t p, const char* m) const                  { AAX_FORWARD (mIACFHostServices, AAX_ERROR_NULL_OBJECT, Trace (p, m)); }
AAX_Result AAX_VHostServices::StackTrace (int32_t p, int32_t sp, const char* m) const { AAX_FORWARD (mIACFHostServicesV2, AAX_ERROR_UNIMPLEMENTED, StackTrace (p, sp, m)); }

//==============================================================================
AAX_VPageTable::AAX_VPageTable (IACFUnknown* pUnknown)
{
    // A null unknown leaves both page-table versions empty, so every call reports
    // AAX_ERROR_UNIMPLEMENTED.
    if (pUnknown == nullptr)
        return;
    mIPageTable.QueryFrom (pUnknown, IID_IAAXPageTableV1);
    mIPageTableV2.QueryFrom (pUnknown, IID_IAAXPageTableV2);
}

AAX_VPageTable::~AAX_VPageTable() = default;

AAX_Result AAX_VPageTable::Clear()                                    { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, Clear()); }
// The wrapper takes reference out-parameters and passes their addresses to the interface, so
// results land directly in the caller's variables.
AAX_Result AAX_VPageTable::Empty (AAX_CBoolean& o) const              { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, Empty (&o)); }
AAX_Result AAX_VPageTable::GetNumPages (int32_t& o) const             { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, GetNumPages (&o)); }
AAX_Result AAX_VPageTable::InsertPage (int32_t p)                     { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, InsertPage (p)); }
AAX_Result AAX_VPageTable::RemovePage (int32_t p)                     { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, RemovePage (p)); }
AAX_Result AAX_VPageTable::GetNumMappedParameterIDs (int32_t p, int32_t& o) const { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, GetNumMappedParameterIDs (p, &o)); }
AAX_Result AAX_VPageTable::ClearMappedParameter (int32_t p, int32_t i) { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, ClearMappedParameter (p, i)); }
// The parameter ID is written into the caller's AAX_IString and not returned by value.
AAX_Result AAX_VPageTable::GetMappedParameterID (int32_t p, int32_t i, AAX_IString& o) const { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, GetMappedParameterID (p, i, &o)); }
AAX_Result AAX_VPageTable::MapParameterID (AAX_CParamID id, int32_t p, int32_t i) { AAX_FORWARD (mIPageTable, AAX_ERROR_UNIMPLEMENTED, MapParameterID (id, p, i)); }
// Every name-variation call needs version 2; the page and mapping calls above need only version 1.
AAX_Result AAX_VPageTable::GetNumParametersWithNameVariations (int32_t& o) const { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, GetNumParametersWithNameVariations (&o)); }
AAX_Result AAX_VPageTable::GetNameVariationParameterIDAtIndex (int32_t i, AAX_IString& o) const { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, GetNameVariationParameterIDAtIndex (i, &o)); }
AAX_Result AAX_VPageTable::GetNumNameVariationsForParameter (AAX_CPageTableParamID id, int32_t& o) const { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, GetNumNameVariationsForParameter (id, &o)); }
AAX_Result AAX_VPageTable::GetParameterNameVariationAtIndex (AAX_CPageTableParamID id, int32_t i, AAX_IString& o, int32_t& l) const { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, GetParameterNameVariationAtIndex (id, i, &o, &l)); }
AAX_Result AAX_VPageTable::GetParameterNameVariationOfLength (AAX_CPageTableParamID id, int32_t l, AAX_IString& o) const { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, GetParameterNameVariationOfLength (id, l, &o)); }
AAX_Result AAX_VPageTable::ClearParameterNameVariations()             { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, ClearParameterNameVariations()); }
AAX_Result AAX_VPageTable::ClearNameVariationsForParameter (AAX_CPageTableParamID id) { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, ClearNameVariationsForParameter (id)); }
AAX_Result AAX_VPageTable::SetParameterNameVariation (AAX_CPageTableParamID id, const AAX_IString& v, int32_t l) { AAX_FORWARD (mIPageTableV2, AAX_ERROR_UNIMPLEMENTED, SetParameterNameVariation (id, v, l)); }

//==============================================================================
AAX_VHostProcessorDelegate::AAX_VHostProcessorDelegate (IACFUnknown* pUnknown)
{
    // A null unknown leaves all three delegate versions empty.
    if (pUnknown == nullptr)
        return;

    // The newest version is tried first. A version-3 interface then also fills the version-2 and
    // version-1 pointers, each with its own added reference, which relies on the version-3 type
    // converting to the older interface types.
    if (ACF_SUCCEEDED (mIHostProcessorDelegateV3.QueryFrom (pUnknown, IID_IAAXHostProcessorDelegateV3)) && mIHostProcessorDelegateV3)
    {
        mIHostProcessorDelegateV2 = ACFPtr<AAX_IACFHostProcessorDelegate_V2>::addRef (mIHostProcessorDelegateV3.Get());
        mIHostProcessorDelegate = ACFPtr<AAX_IACFHostProcessorDelegate>::addRef (mIHostProcessorDelegateV3.Get());
    }
    else if (ACF_SUCCEEDED (mIHostProcessorDelegateV2.QueryFrom (pUnknown, IID_IAAXHostProcessorDelegateV2)) && mIHostProcessorDelegateV2)
    {
        // Only version 2 was found: version 3 stays empty, so ForceProcess falls back.
        mIHostProcessorDelegate = ACFPtr<AAX_IACFHostProcessorDelegate>::addRef (mIHostProcessorDelegateV2.Get());
    }
    else
    {
        // Neither newer version was found, so only version 1 is tried, and ForceAnalyze and
        // ForceProcess both fall back.
        mIHostProcessorDelegate.QueryFrom (pUnknown, IID_IAAXHostProcessorDelegateV1);
    }
}

AAX_VHostProcessorDelegate::~AAX_VHostProcessorDelegate() = default;

// Without version 1, GetAudio reports AAX_ERROR_NULL_OBJECT and GetSideChainInputNum reports 0.
AAX_Result AAX_VHostProcessorDelegate::GetAudio (const float* const i[], int32_t c, int64_t l, int32_t* n) { AAX_FORWARD (mIHostProcessorDelegate, AAX_ERROR_NULL_OBJECT, GetAudio (i, c, l, n)); }
int32_t AAX_VHostProcessorDelegate::GetSideChainInputNum()                 { AAX_FORWARD (mIHostProcessorDelegate, 0, GetSideChainInputNum()); }
// ForceAnalyze needs version 2 and ForceProcess needs version 3, both reporting
// AAX_ERROR_UNIMPLEMENTED otherwise.
AAX_Result AAX_VHostProcessorDelegate::ForceAnalyze()                      { AAX_FORWARD (mIHostProcessorDelegateV2, AAX_ERROR_UNIMPLEMENTED, ForceAnalyze()); }
AAX_Result AAX_VHostProcessorDelegate::ForceProcess()                      { AAX_FORWARD (mIHostProcessorDelegateV3, AAX_ERROR_UNIMPLEMENTED, ForceProcess()); }

//==============================================================================
AAX_VPrivateDataAccess::AAX_VPrivateDataAccess (IACFUnknown* pUnknown)
{
    void* p = nullptr;
    // The pointer is stored only for a non-null unknown whose query succeeds; otherwise it stays
    // empty.
    if (pUnknown != nullptr && ACF_SUCCEEDED (pUnknown->QueryInterface (IID_IAAXPrivateDataAccessV1, &p)))
        mIPrivateDataAccess = static_cast<AAX_IACFPrivateDataAccess*> (p);
}

// Ends without releasing the interface.
AAX_VPrivateDataAccess::~AAX_VPrivateDataAccess() { mIPrivateDataAccess = nullptr; }

// Both port calls pass the field index, offset, size and buffer through unchanged, and report
// AAX_ERROR_NULL_OBJECT when the interface is missing.
AAX_Result AAX_VPrivateDataAccess::ReadPortDirect (AAX_CFieldIndex f, uint32_t o, uint32_t s, void* b)        { AAX_FORWARD (mIPrivateDataAccess, AAX_ERROR_NULL_OBJECT, ReadPortDirect (f, o, s, b)); }
AAX_Result AAX_VPrivateDataAccess::WritePortDirect (AAX_CFieldIndex f, uint32_t o, uint32_t s, const void* b) { AAX_FORWARD (mIPrivateDataAccess, AAX_ERROR_NULL_OBJECT, WritePortDirect (f, o, s, b)); }

#undef AAX_FORWARD
