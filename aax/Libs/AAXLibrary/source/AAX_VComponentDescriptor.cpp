/*
 * Wraps the host's component-descriptor component. The constructor creates version 1 through the
 * host's factory and queries versions 2 and 3 from it; most calls forward to the version they
 * need, failing with a null-object or unimplemented result when it is missing. Property maps it
 * creates are owned in a list and live as long as the descriptor. Adding process procedures goes
 * straight to version 3 when present. Otherwise the procedures are rebuilt from the map's plug-in
 * IDs and entry points and registered one kind at a time through version 1.
 */
#include "AAX_VComponentDescriptor.h"

#include "AAX_Assert.h"
#include "AAX_Errors.h"
#include "AAX_Trace.h"
#include "AAX_UIDs.h"
#include "AAX_VPropertyMap.h"

#include <vector>

namespace
{
    // Where this file's two assertions are reported: hosts match reports by path and line, so these keep
    // the path and lines under which they have always been reported.
    constexpr const char* kSourcePath = "aax/Libs/AAXLibrary/source/AAX_VComponentDescriptor.cpp";
    constexpr int32_t kLineOfBufferLengthRead = 89;
    constexpr int32_t kLineOfBufferLengthRemoval = 93;

    // Returns null both when the property is absent and when it is stored as a null pointer, so
    // callers cannot tell these two cases apart.
    template <class T>
    T* pointerProperty (const AAX_IPropertyMap& map, AAX_EProperty id)
    {
        const void* value = nullptr;
        if (map.GetPointerProperty (id, &value) == 0)
            return nullptr;
        return reinterpret_cast<T*> (const_cast<void*> (value));
    }
}

// Registers a Native procedure when the map carries a Native or AudioSuite plug-in ID, then a TI
// procedure when it carries a TI ID. A map with none of these registers nothing, and given room
// writes only the terminating 0.
AAX_Result AAX_VComponentDescriptor::ManuallyAddProcessProcs (AAX_IPropertyMap* iProperties, AAX_CSelector* oProcIDs, int32_t iProcIDsSize)
{
    std::vector<AAX_CSelector> registered;
    AAX_CPropertyValue unused = 0;
    const bool wantsNative = iProperties->GetProperty (AAX_eProperty_PlugInID_Native, &unused) != 0
                          || iProperties->GetProperty (AAX_eProperty_PlugInID_AudioSuite, &unused) != 0;
    const bool wantsTI = iProperties->GetProperty (AAX_eProperty_PlugInID_TI, &unused) != 0;

    if (wantsNative)
    {
        const void* processProc = nullptr;
        // A missing Native process procedure is traced, but registration is still attempted with a
        // null procedure and its result decides the outcome.
        if (iProperties->GetPointerProperty (AAX_eProperty_NativeProcessProc, &processProc) == 0)
        {
            AAX_Trace (AAX_eTracePriority_Failure, "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc");
            processProc = nullptr;
        }
        // Init and background procedures are optional; absent ones are passed on as null.
        auto* initProc = pointerProperty<void> (*iProperties, AAX_eProperty_NativeInstanceInitProc);
        auto* backgroundProc = pointerProperty<void> (*iProperties, AAX_eProperty_NativeBackgroundProc);

        AAX_IPropertyMap* chosen = iProperties;
        AAX_CPropertyValue bufferLength = 0;
        // Any buffer-length property is stripped on a copy, so the caller's map is left unchanged.
        if (iProperties->GetProperty (AAX_eProperty_AudioBufferLength, &bufferLength) != 0)
            chosen = CopyWithoutBufferLength (iProperties);

        AAX_CSelector procID = 0;
        const AAX_Result result = AddProcessProc_Native (reinterpret_cast<AAX_CProcessProc> (const_cast<void*> (processProc)), chosen,
                                                         reinterpret_cast<AAX_CInstanceInitProc> (initProc),
                                                         reinterpret_cast<AAX_CBackgroundProc> (backgroundProc), &procID);
        // A failure here returns before the TI procedure is tried and before any ID is written
        // out.
        if (result != AAX_SUCCESS)
            return result;
        registered.push_back (procID);
    }

    if (wantsTI)
    {
        // Missing TI names are traced, but registration still goes ahead with the null names.
        const char* dllName = pointerProperty<const char> (*iProperties, AAX_eProperty_TIDLLFileName);
        if (dllName == nullptr)
            AAX_Trace (AAX_eTracePriority_Failure, "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName");
        const char* processProc = pointerProperty<const char> (*iProperties, AAX_eProperty_TIProcessProc);
        if (processProc == nullptr)
            AAX_Trace (AAX_eTracePriority_Failure, "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc");
        const char* initProc = pointerProperty<const char> (*iProperties, AAX_eProperty_TIInstanceInitProc);
        const char* backgroundProc = pointerProperty<const char> (*iProperties, AAX_eProperty_TIBackgroundProc);

        AAX_CSelector procID = 0;
        // Unlike the Native path, the TI procedure gets the caller's map as given, buffer length
        // included.
        const AAX_Result result = AddProcessProc_TI (dllName, processProc, iProperties, initProc, backgroundProc, &procID);
        if (result != AAX_SUCCESS)
            return result;
        registered.push_back (procID);
    }

    if (oProcIDs != nullptr)
    {
        // The IDs and a terminating 0 must fit.
        if ((int64_t) registered.size() >= (int64_t) iProcIDsSize)
            return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
        for (size_t i = 0; i < registered.size(); ++i)
            oProcIDs[i] = registered[i];
        oProcIDs[registered.size()] = 0;
    }

    return AAX_SUCCESS;
}

// Returns the caller's map when copying fails or the copy lacks the buffer length. Otherwise it
// returns the copy without that property; the copy is owned by this descriptor's map list.
AAX_IPropertyMap* AAX_VComponentDescriptor::CopyWithoutBufferLength (AAX_IPropertyMap* iProperties)
{
    AAX_IPropertyMap* copy = DuplicatePropertyMap (iProperties);
    if (copy == nullptr || copy->GetIUnknown() == nullptr)
        return iProperties;

    AAX_CPropertyValue value = 0;
    const AAX_CBoolean gotPropertySuccess = copy->GetProperty (AAX_eProperty_AudioBufferLength, &value);
    if (0 == gotPropertySuccess)
    {
        AAX_ReportAssertion (kSourcePath, kLineOfBufferLengthRead, "0 != gotPropertySuccess");
        return iProperties;
    }
    // A failed removal is reported, but the copy is still returned, so the property may then reach
    // the host.
    const AAX_Result removeNativeAudioBufferLengthResult = copy->RemoveProperty (AAX_eProperty_AudioBufferLength);
    if (AAX_SUCCESS != removeNativeAudioBufferLengthResult)
        AAX_ReportAssertion (kSourcePath, kLineOfBufferLengthRemoval, "AAX_SUCCESS == removeNativeAudioBufferLengthResult");
    return copy;
}

//==============================================================================
AAX_VComponentDescriptor::AAX_VComponentDescriptor (IACFUnknown* pUnkHost)
    : mUnkHost (ACFPtr<IACFUnknown>::addRef (pUnkHost))
{
    const ACFPtr<IACFComponentFactory> factory = ACFQueryComponentFactory (pUnkHost);
    if (! factory)
        return;

    factory->CreateInstance (AAXCompID_AAXComponentDescriptor, nullptr, IID_IAAXComponentDescriptorV1, mIACFComponentDescriptor.Out());
    // Versions 2 and 3 are optional extensions looked up on the version 1 object; each call that
    // needs one checks for it separately.
    mIACFComponentDescriptorV2.QueryFrom (mIACFComponentDescriptor.Get(), IID_IAAXComponentDescriptorV2);
    mIACFComponentDescriptorV3.QueryFrom (mIACFComponentDescriptor.Get(), IID_IAAXComponentDescriptorV3);
}

// Members go in reverse: property maps, versions 3, 2 and 1, the host unknown.
AAX_VComponentDescriptor::~AAX_VComponentDescriptor() = default;

// Yields the interface's result when the pointer is set and the fallback result otherwise, without
// evaluating the call's arguments.
#define AAX_FORWARD(aPtr, aFallback, aCall) return (aPtr) ? (aPtr)->aCall : (aFallback)

AAX_Result AAX_VComponentDescriptor::Clear()                                  { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, Clear()); }
AAX_Result AAX_VComponentDescriptor::AddAudioIn (AAX_CFieldIndex f)           { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddAudioIn (f)); }
AAX_Result AAX_VComponentDescriptor::AddAudioOut (AAX_CFieldIndex f)          { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddAudioOut (f)); }
AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength (AAX_CFieldIndex f) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddAudioBufferLength (f)); }
AAX_Result AAX_VComponentDescriptor::AddSampleRate (AAX_CFieldIndex f)        { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddSampleRate (f)); }
AAX_Result AAX_VComponentDescriptor::AddClock (AAX_CFieldIndex f)             { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddClock (f)); }
AAX_Result AAX_VComponentDescriptor::AddSideChainIn (AAX_CFieldIndex f)       { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddSideChainIn (f)); }
AAX_Result AAX_VComponentDescriptor::AddDataInPort (AAX_CFieldIndex f, uint32_t s, AAX_EDataInPortType t) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddDataInPort (f, s, t)); }
AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem (AAX_CFieldIndex f, int32_t s, const char n[]) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddAuxOutputStem (f, s, n)); }
AAX_Result AAX_VComponentDescriptor::AddPrivateData (AAX_CFieldIndex f, int32_t s, uint32_t o) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddPrivateData (f, s, o)); }
// Temporary data needs version 2, so an older host gets an unimplemented result rather than a
// null-object one.
AAX_Result AAX_VComponentDescriptor::AddTemporaryData (AAX_CFieldIndex f, uint32_t s) { AAX_FORWARD (mIACFComponentDescriptorV2, AAX_ERROR_UNIMPLEMENTED, AddTemporaryData (f, s)); }
AAX_Result AAX_VComponentDescriptor::AddDMAInstance (AAX_CFieldIndex f, int32_t m) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddDMAInstance (f, m)); }
AAX_Result AAX_VComponentDescriptor::AddMeters (AAX_CFieldIndex f, const AAX_CTypeID* ids, uint32_t n) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddMeters (f, ids, n)); }
AAX_Result AAX_VComponentDescriptor::AddMIDINode (AAX_CFieldIndex f, AAX_EMIDINodeType t, const char n[], uint32_t m) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddMIDINode (f, t, n, m)); }
AAX_Result AAX_VComponentDescriptor::AddReservedField (AAX_CFieldIndex f, uint32_t t) { AAX_FORWARD (mIACFComponentDescriptor, AAX_ERROR_NULL_OBJECT, AddReservedField (f, t)); }

#undef AAX_FORWARD

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
    mPropertyMaps.emplace_back (AAX_VPropertyMap::Create (mUnkHost.Get()));
    return mPropertyMaps.back().get();
}

AAX_IPropertyMap* AAX_VComponentDescriptor::DuplicatePropertyMap (AAX_IPropertyMap* iPropertyMap)
{
    // The copy is created first, so even a null source yields an empty map owned by this
    // descriptor.
    AAX_IPropertyMap* copy = NewPropertyMap();
    if (copy == nullptr || iPropertyMap == nullptr)
        return copy;

    // Walks every property ID in the enum's range. An ID held as an integer is copied as an
    // integer, otherwise as a pointer if held as one; absent IDs are skipped.
    for (int32_t id = AAX_eProperty_MinProp; id <= AAX_eProperty_MaxProp; ++id)
    {
        const auto property = static_cast<AAX_EProperty> (id);
        AAX_CPropertyValue value = 0;
        const void* pointer = nullptr;
        if (iPropertyMap->GetProperty (property, &value) != 0)
            copy->AddProperty (property, value);
        else if (iPropertyMap->GetPointerProperty (property, &pointer) != 0)
            copy->AddPointerProperty (property, pointer);
    }
    return copy;
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native (AAX_CProcessProc iProcessProc, AAX_IPropertyMap* iProperties,
                                                            AAX_CInstanceInitProc iInstanceInitProc, AAX_CBackgroundProc iBackgroundProc,
                                                            AAX_CSelector* oProcID)
{
    if (! mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    // The host receives the map's underlying host object, or null when no map is given.
    return mIACFComponentDescriptor->AddProcessProc_Native (iProcessProc, iProperties != nullptr ? iProperties->GetIUnknown() : nullptr,
                                                            iInstanceInitProc, iBackgroundProc, oProcID);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_TI (const char iDLLFileNameUTF8[], const char iProcessProcSymbol[], AAX_IPropertyMap* iProperties,
                                                        const char iInstanceInitProcSymbol[], const char iBackgroundProcSymbol[],
                                                        AAX_CSelector* oProcID)
{
    if (! mIACFComponentDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFComponentDescriptor->AddProcessProc_TI (iDLLFileNameUTF8, iProcessProcSymbol,
                                                        iProperties != nullptr ? iProperties->GetIUnknown() : nullptr,
                                                        iInstanceInitProcSymbol, iBackgroundProcSymbol, oProcID);
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc (AAX_IPropertyMap* iProperties, AAX_CSelector* oProcIDs, int32_t iProcIDsSize)
{
    // A version 3 host takes the whole map and fills the ID array itself; the manual route below
    // is used only when version 3 is missing.
    if (mIACFComponentDescriptorV3)
        return mIACFComponentDescriptorV3->AddProcessProc (iProperties != nullptr ? iProperties->GetIUnknown() : nullptr, oProcIDs, iProcIDsSize);

    // The manual route needs both version 1 and a map, since it reads the map directly.
    if (! mIACFComponentDescriptor || iProperties == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    return ManuallyAddProcessProcs (iProperties, oProcIDs, iProcIDsSize);
}
