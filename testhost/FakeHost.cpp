/*
 * Implements the host side of the plug-in protocol as recording fakes. Each object derives from
 * HostObject with a kind name and a starting host reference count. Each QueryInterface answers
 * from a table of (interface, pointer, offered) entries, and the offered flags are set by
 * HostConfig version numbers, so a test can hide any interface version. HostSession owns a fixed
 * set of objects plus everything made through Create, and Find maps an incoming IACFUnknown back
 * to these objects by dynamic_cast. Description objects store what the module registers. Runtime
 * objects keep call logs. OutstandingReferences checks every object's module reference count
 * afterwards.
 */
#include "FakeHost.h"

#include <AAX_Errors.h>
#include <AAX_IString.h>
#include <AAX_UIDs.h>

#include <cstring>

namespace vorn2::testhost
{
namespace
{
    // A null C string becomes "(null)", so no std::string is ever built from a null pointer and
    // the records show the null explicitly.
    std::string text (const char* s) { return s != nullptr ? std::string (s) : std::string ("(null)"); }

    // Copies the map's values at the moment of the call, so later changes the module makes to the
    // same map do not alter what was recorded. Maps not created by this host give an empty
    // snapshot.
    std::map<int32_t, int32_t> snapshot (HostSession& session, IACFUnknown* properties)
    {
        if (auto* map = dynamic_cast<FakePropertyMap*> (session.Find (properties)))
            return map->values;
        return {};
    }
}

//==============================================================================
FakeHostServices::FakeHostServices (HostSession& session) : HostObject ("host services", 0), mSession (session) {}

// The entries are cumulative: with hostServicesVersion 2, V1 and V2 are answered and V3 is
// refused. IACFUnknown is always offered. Casting through one interface first picks a single
// IACFUnknown base, because a direct cast would be ambiguous with several interface bases.
acfResult FakeHostServices::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.hostServicesVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (static_cast<AAX_IACFHostServices*> (this)), true },
        { IID_IAAXHostServicesV1, static_cast<AAX_IACFHostServices*> (this), v >= 1 },
        { IID_IAAXHostServicesV2, static_cast<AAX_IACFHostServices_V2*> (this), v >= 2 },
        { IID_IAAXHostServicesV3, static_cast<AAX_IACFHostServices_V3*> (this), v >= 3 } });
}

// Both assertion paths land in the same record list; this one has no flags, so it stores 0.
// Answering success lets the module carry on after the assertion.
AAX_Result FakeHostServices::Assert (const char* iFile, int32_t iLine, const char* iNote)
{
    mSession.RecordAssertion (iFile, iLine, iNote, 0);
    return AAX_SUCCESS;
}

AAX_Result FakeHostServices::Trace (int32_t iPriority, const char* iMessage)
{
    mSession.RecordTrace (iPriority, iMessage);
    return AAX_SUCCESS;
}

// The second priority argument is dropped, and the stack trace is stored as an ordinary trace
// under the first priority.
AAX_Result FakeHostServices::StackTrace (int32_t iTracePriority, int32_t, const char* iMessage)
{
    mSession.RecordTrace (iTracePriority, iMessage);
    return AAX_SUCCESS;
}

AAX_Result FakeHostServices::HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags)
{
    mSession.RecordAssertion (iFile, iLine, iNote, iFlags);
    return AAX_SUCCESS;
}

//==============================================================================
FakePropertyMap::FakePropertyMap (HostSession& session, int hostReferences) : HostObject ("property map", hostReferences), mSession (session) {}

acfResult FakePropertyMap::QueryInterface (const acfIID& iid, void** ppOut)
{
    // Forwards to the session's description host only when this map allows it and the config
    // offers it. Feature property maps switch answersDescriptionHost off, so their queries fall
    // through to the plain table, which has no entry for that interface.
    if (iid == IID_IAAXDescriptionHostV1 && answersDescriptionHost && mSession.config.offersDescriptionHost)
        return mSession.DescriptionHost().QueryInterface (iid, ppOut);

    const int v = mSession.config.propertyMapVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (static_cast<AAX_IACFPropertyMap*> (this)), true },
        { IID_IAAXPropertyMapV1, static_cast<AAX_IACFPropertyMap*> (this), v >= 1 },
        { IID_IAAXPropertyMapV2, static_cast<AAX_IACFPropertyMap_V2*> (this), v >= 2 },
        { IID_IAAXPropertyMapV3, static_cast<AAX_IACFPropertyMap_V3*> (this), v >= 3 } });
}

// A null oValue still answers 1 when the property exists, so the call doubles as a presence check.
AAX_CBoolean FakePropertyMap::GetProperty (AAX_EProperty iProperty, AAX_CPropertyValue* oValue)
{
    const auto found = values.find (iProperty);
    if (found == values.end())
        return 0;
    if (oValue != nullptr)
        *oValue = found->second;
    return 1;
}

AAX_Result FakePropertyMap::AddProperty (AAX_EProperty iProperty, AAX_CPropertyValue iValue)
{
    // A property listed in propertiesRefused is never stored. It fails the same way an unknown
    // property would, and a later GetProperty reports it missing.
    if (mSession.config.propertiesRefused.count (iProperty) != 0)
        return AAX_ERROR_PROPERTY_UNDEFINED;
    values[iProperty] = iValue;
    return AAX_SUCCESS;
}

AAX_Result FakePropertyMap::RemoveProperty (AAX_EProperty iProperty)
{
    // When configured to fail, removal fails for every property, present or not. Otherwise
    // removing an absent property reports it as undefined.
    if (mSession.config.propertyRemovalFails)
        return AAX_ERROR_INVALID_ARGUMENT;
    return values.erase (iProperty) != 0 ? AAX_Result (AAX_SUCCESS) : AAX_Result (AAX_ERROR_PROPERTY_UNDEFINED);
}

AAX_Result FakePropertyMap::AddPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad* iPluginIDs, uint32_t iNumPluginIDs)
{
    // A null array is accepted when the count is zero, and stores an empty list for that property.
    if (iPluginIDs == nullptr && iNumPluginIDs != 0)
        return AAX_ERROR_NULL_ARGUMENT;
    idArrays[iProperty].assign (iPluginIDs, iPluginIDs + iNumPluginIDs);
    return AAX_SUCCESS;
}

// Hands out a pointer into the stored vector. It stays valid until the module stores another ID
// array under the same property.
AAX_CBoolean FakePropertyMap::GetPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad** oPluginIDs, uint32_t* oNumPluginIDs)
{
    const auto found = idArrays.find (iProperty);
    if (found == idArrays.end() || oPluginIDs == nullptr || oNumPluginIDs == nullptr)
        return 0;
    *oPluginIDs = found->second.data();
    *oNumPluginIDs = (uint32_t) found->second.size();
    return 1;
}

AAX_CBoolean FakePropertyMap::GetPointerProperty (AAX_EProperty iProperty, const void** oValue)
{
    // Only pointers stored through AddPointerProperty are found here; plain values added with
    // AddProperty live in a separate table.
    const auto found = pointers.find (iProperty);
    if (found == pointers.end() || oValue == nullptr)
        return 0;
    *oValue = found->second;
    return 1;
}

AAX_Result FakePropertyMap::AddPointerProperty (AAX_EProperty iProperty, const void* iValue)
{
    pointers[iProperty] = iValue;
    return AAX_SUCCESS;
}

//==============================================================================
FakeComponentDescriptor::FakeComponentDescriptor (HostSession& session) : HostObject ("component descriptor", 0), mSession (session) {}

acfResult FakeComponentDescriptor::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.componentDescriptorVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (static_cast<AAX_IACFComponentDescriptor*> (this)), true },
        { IID_IAAXComponentDescriptorV1, static_cast<AAX_IACFComponentDescriptor*> (this), v >= 1 },
        { IID_IAAXComponentDescriptorV2, static_cast<AAX_IACFComponentDescriptor_V2*> (this), v >= 2 },
        { IID_IAAXComponentDescriptorV3, static_cast<AAX_IACFComponentDescriptor_V3*> (this), v >= 3 } });
}

// Clearing also empties processProcs, so the next process procedure added gets id 100 again.
AAX_Result FakeComponentDescriptor::Clear() { fields.clear(); processProcs.clear(); return AAX_SUCCESS; }
// Each Add call appends one field record in call order. The third value is a per-kind detail
// (type, size, count or mode), and printDescription shows it only when non-zero.
AAX_Result FakeComponentDescriptor::AddReservedField (AAX_CFieldIndex f, uint32_t t) { fields.push_back ({ "reserved", f, t }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddAudioIn (AAX_CFieldIndex f) { fields.push_back ({ "audio in", f, 0 }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddAudioOut (AAX_CFieldIndex f) { fields.push_back ({ "audio out", f, 0 }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddAudioBufferLength (AAX_CFieldIndex f) { fields.push_back ({ "buffer length", f, 0 }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddSampleRate (AAX_CFieldIndex f) { fields.push_back ({ "sample rate", f, 0 }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddClock (AAX_CFieldIndex f) { fields.push_back ({ "clock", f, 0 }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddSideChainIn (AAX_CFieldIndex f) { fields.push_back ({ "side-chain in", f, 0 }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddDataInPort (AAX_CFieldIndex f, uint32_t s, AAX_EDataInPortType) { fields.push_back ({ "data-in port", f, s }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddAuxOutputStem (AAX_CFieldIndex f, int32_t s, const char*) { fields.push_back ({ "aux output stem", f, s }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddPrivateData (AAX_CFieldIndex f, int32_t s, uint32_t) { fields.push_back ({ "private data", f, s }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddDMAInstance (AAX_CFieldIndex f, int32_t m) { fields.push_back ({ "DMA instance", f, m }); return AAX_SUCCESS; }
// The MIDI node type enum is stored as the detail number. The node name and channel mask are not
// kept.
AAX_Result FakeComponentDescriptor::AddMIDINode (AAX_CFieldIndex f, AAX_EMIDINodeType t, const char*, uint32_t) { fields.push_back ({ "MIDI node", f, t }); return AAX_SUCCESS; }
// Only the number of meters is kept, not their type IDs.
AAX_Result FakeComponentDescriptor::AddMeters (AAX_CFieldIndex f, const AAX_CTypeID*, uint32_t n) { fields.push_back ({ "meters", f, n }); return AAX_SUCCESS; }
AAX_Result FakeComponentDescriptor::AddTemporaryData (AAX_CFieldIndex f, uint32_t s) { fields.push_back ({ "temporary data", f, s }); return AAX_SUCCESS; }

// Only the process function pointer and a snapshot of the properties are kept; the init and
// background procedures are ignored.
AAX_Result FakeComponentDescriptor::AddProcessProc_Native (AAX_CProcessProc iProcessProc, IACFUnknown* iProperties, AAX_CInstanceInitProc,
                                                           AAX_CBackgroundProc, AAX_CSelector* oProcID)
{
    ProcessProc proc;
    proc.kind = "native";
    proc.procedure = reinterpret_cast<const void*> (iProcessProc);
    proc.properties = snapshot (mSession, iProperties);
    // Ids count up from 100 by position, for example 100 for the first procedure and 101 for the
    // second, whichever kind was added.
    proc.id = (AAX_CSelector) (100 + processProcs.size());
    if (oProcID != nullptr)
        *oProcID = proc.id;
    processProcs.push_back (proc);
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddProcessProc_TI (const char*, const char iProcessProcSymbol[], IACFUnknown* iProperties,
                                                       const char*, const char*, AAX_CSelector* oProcID)
{
    ProcessProc proc;
    proc.kind = "TI";
    // TI procedures have no function pointer in this process, so only their symbol name is
    // recorded.
    proc.symbol = text (iProcessProcSymbol);
    proc.properties = snapshot (mSession, iProperties);
    proc.id = (AAX_CSelector) (100 + processProcs.size());
    if (oProcID != nullptr)
        *oProcID = proc.id;
    processProcs.push_back (proc);
    return AAX_SUCCESS;
}

// Builds the native registration from the map itself: the process function comes from the
// native-proc pointer property. If that property is missing, proc stays null and the procedure is
// recorded as a null native one.
AAX_Result FakeComponentDescriptor::AddProcessProc (IACFUnknown* iProperties, AAX_CSelector* oProcIDs, int32_t iProcIDsSize)
{
    auto* map = dynamic_cast<FakePropertyMap*> (mSession.Find (iProperties));
    if (map == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    AAX_CSelector id = 0;
    const void* proc = nullptr;
    map->GetPointerProperty (AAX_eProperty_NativeProcessProc, &proc);
    AddProcessProc_Native (reinterpret_cast<AAX_CProcessProc> (const_cast<void*> (proc)), iProperties, nullptr, nullptr, &id);
    // The id and a terminating 0 are written only when the array has room for both entries.
    // Smaller arrays are left untouched while the call still succeeds.
    if (oProcIDs != nullptr && iProcIDsSize >= 2)
    {
        oProcIDs[0] = id;
        oProcIDs[1] = 0;
    }
    return AAX_SUCCESS;
}

//==============================================================================
FakeEffectDescriptor::FakeEffectDescriptor (HostSession& session) : HostObject ("effect descriptor", 0), mSession (session) {}

acfResult FakeEffectDescriptor::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.effectDescriptorVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (static_cast<AAX_IACFEffectDescriptor*> (this)), true },
        { IID_IAAXEffectDescriptorV1, static_cast<AAX_IACFEffectDescriptor*> (this), v >= 1 },
        { IID_IAAXEffectDescriptorV2, static_cast<AAX_IACFEffectDescriptor_V2*> (this), v >= 2 } });
}

AAX_Result FakeEffectDescriptor::AddComponent (IACFUnknown* iComponentDescriptor)
{
    // Only descriptors this host created are accepted. A null or foreign object yields
    // AAX_ERROR_NULL_OBJECT and nothing is added.
    auto* component = dynamic_cast<FakeComponentDescriptor*> (mSession.Find (iComponentDescriptor));
    if (component == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    component->HostRetain(); // the host keeps what it was given through a reference of its own
    components.push_back (component);
    return AAX_SUCCESS;
}

AAX_Result FakeEffectDescriptor::AddName (const char* iPlugInName) { names.push_back (text (iPlugInName)); return AAX_SUCCESS; }
// Categories accumulate by OR, so adding the same category twice changes nothing. The bypass
// parameter in the next method is ignored.
AAX_Result FakeEffectDescriptor::AddCategory (uint32_t iCategory) { categories |= iCategory; return AAX_SUCCESS; }
AAX_Result FakeEffectDescriptor::AddCategoryBypassParameter (uint32_t iCategory, AAX_CParamID) { categories |= iCategory; return AAX_SUCCESS; }
// Keyed by the ID text, so a second pointer under the same ID replaces the first. A null ID is
// stored under "(null)".
AAX_Result FakeEffectDescriptor::AddProcPtr (void* iProcPtr, AAX_CProcPtrID iProcID) { procPtrs[text (iProcID)] = iProcPtr; return AAX_SUCCESS; }
// Effect-level properties are accepted and discarded, so they never appear in the description.
AAX_Result FakeEffectDescriptor::SetProperties (IACFUnknown*) { return AAX_SUCCESS; }
AAX_Result FakeEffectDescriptor::AddResourceInfo (AAX_EResourceType, const char* iInfo) { resources.push_back (text (iInfo)); return AAX_SUCCESS; }
AAX_Result FakeEffectDescriptor::AddMeterDescription (AAX_CTypeID, const char* iMeterName, IACFUnknown*) { meters.push_back (text (iMeterName)); return AAX_SUCCESS; }
AAX_Result FakeEffectDescriptor::AddControlMIDINode (AAX_CTypeID, AAX_EMIDINodeType, const char*, uint32_t) { return AAX_SUCCESS; }

//==============================================================================
FakePluginDefinition::FakePluginDefinition() : HostObject ("plug-in definition", 1) {}

// Offers all three interfaces unconditionally, unlike the version-gated objects.
acfResult FakePluginDefinition::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IACFDefinition, static_cast<IACFDefinition*> (this), true },
        { IID_IACFPluginDefinition, static_cast<IACFPluginDefinition*> (this), true } });
}

FakeCollection::FakeCollection (HostSession& session) : HostObject ("collection", 0), mSession (session) {}

acfResult FakeCollection::QueryInterface (const acfIID& iid, void** ppOut)
{
    // When the config withholds the definition, the output pointer is cleared before refusing, so
    // the module never sees a stale pointer.
    if (iid == IID_IACFPluginDefinition)
    {
        if (mSession.config.collectionOffersPluginDefinition)
            return pluginDefinition.QueryInterface (iid, ppOut);
        if (ppOut != nullptr)
            *ppOut = nullptr;
        return ACF_E_NOINTERFACE;
    }

    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXCollectionV1, static_cast<AAX_IACFCollection*> (this), true } });
}

// Retains the descriptor so it outlives the module's own references. The same ID may be added
// twice; both entries are kept in order.
AAX_Result FakeCollection::AddEffect (const char* iEffectID, IACFUnknown* iEffectDescriptor)
{
    auto* descriptor = dynamic_cast<FakeEffectDescriptor*> (mSession.Find (iEffectDescriptor));
    if (descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    descriptor->HostRetain();
    effects.emplace_back (text (iEffectID), descriptor);
    return AAX_SUCCESS;
}

AAX_Result FakeCollection::SetManufacturerName (const char* iPackageName) { manufacturerName = text (iPackageName); return AAX_SUCCESS; }
AAX_Result FakeCollection::AddPackageName (const char* iPackageName) { packageNames.push_back (text (iPackageName)); return AAX_SUCCESS; }
AAX_Result FakeCollection::SetPackageVersion (uint32_t iVersion) { packageVersion = iVersion; return AAX_SUCCESS; }
AAX_Result FakeCollection::SetProperties (IACFUnknown*) { return AAX_SUCCESS; }

//==============================================================================
FakeFeatureInfo::FakeFeatureInfo (HostSession& session, const acfUID& id)
    : HostObject ("feature info", 1), featureID (id), properties (session, 1), mSession (session)
{
    // Seeds the embedded property map with one entry per configured stem format, keyed by format
    // and valued by support level. In runDescribe these are mono and stereo, both supported.
    for (const auto& [format, level] : session.config.stemFormatSupport)
        properties.values[format] = level;
}

acfResult FakeFeatureInfo::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXFeatureInfoV1, static_cast<AAX_IACFFeatureInfo*> (this), mSession.config.offersFeatureInfo } });
}

// The overall support level comes from stemFormatSupportLevel in the config, independent of the
// per-format table above.
AAX_Result FakeFeatureInfo::SupportLevel (AAX_ESupportLevel* oSupportLevel)
{
    if (oSupportLevel == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *oSupportLevel = (AAX_ESupportLevel) mSession.config.stemFormatSupportLevel;
    return AAX_SUCCESS;
}

// Hands out the host's own property-map object without a reference: the host keeps it, and the module
// takes its own references by query.
AAX_Result FakeFeatureInfo::AcquireProperties (IACFUnknown** oProperties)
{
    // A null out-parameter is rejected before anything is written.
    if (oProperties == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *oProperties = static_cast<AAX_IACFPropertyMap*> (&properties);
    return AAX_SUCCESS;
}

FakeDescriptionHost::FakeDescriptionHost (HostSession& session) : HostObject ("description host", 1), mSession (session) {}

acfResult FakeDescriptionHost::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXDescriptionHostV1, static_cast<AAX_IACFDescriptionHost*> (this), mSession.config.offersDescriptionHost } });
}

// Like AcquireProperties: the feature object is handed out without a reference.
AAX_Result FakeDescriptionHost::AcquireFeatureProperties (const acfUID& iFeatureID, IACFUnknown** oFeatureProperties)
{
    if (oFeatureProperties == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    // Only the stem-format feature is known. Any other ID clears the output and answers
    // AAX_ERROR_UNKNOWN_ID.
    if (iFeatureID != AAXATTR_ClientFeature_StemFormat)
    {
        *oFeatureProperties = nullptr;
        return AAX_ERROR_UNKNOWN_ID;
    }
    // Each successful call creates a new feature object owned by the session.
    // OutstandingReferences checks each one and its property map separately.
    auto& feature = mSession.Create<FakeFeatureInfo> (iFeatureID);
    feature.properties.answersDescriptionHost = false;
    *oFeatureProperties = static_cast<AAX_IACFFeatureInfo*> (&feature);
    return AAX_SUCCESS;
}

FakeDefinition::FakeDefinition() : HostObject ("host definition", 1) {}

// The host definition exposes only the unknown and definition interfaces; HostUnknown decides
// whether the module may reach it at all.
acfResult FakeDefinition::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IACFDefinition, static_cast<IACFDefinition*> (this), true } });
}

//==============================================================================
FakePageTable::FakePageTable (HostSession& session, int hostReferences) : HostObject ("page table", hostReferences), mSession (session) {}

// Version-gated like the other tables: with pageTableVersion 1 only the V1 page-table interface
// and IACFUnknown are answered.
acfResult FakePageTable::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.pageTableVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (static_cast<AAX_IACFPageTable*> (this)), true },
        { IID_IAAXPageTableV1, static_cast<AAX_IACFPageTable*> (this), v >= 1 },
        { IID_IAAXPageTableV2, static_cast<AAX_IACFPageTable_V2*> (this), v >= 2 } });
}

AAX_Result FakePageTable::Clear() { pages.clear(); return AAX_SUCCESS; }
// A null out-parameter is skipped silently and the call still succeeds. Most count getters below
// follow the same rule.
AAX_Result FakePageTable::Empty (AAX_CBoolean* o) { if (o) *o = pages.empty() ? 1 : 0; return AAX_SUCCESS; }
AAX_Result FakePageTable::GetNumPages (int32_t* o) { if (o) *o = (int32_t) pages.size(); return AAX_SUCCESS; }
// Inserting at the current size appends. For example, with two pages, index 2 appends a third page
// and index 3 is rejected.
AAX_Result FakePageTable::InsertPage (int32_t p)
{
    if (p < 0 || p > (int32_t) pages.size())
        return AAX_ERROR_INVALID_ARGUMENT;
    pages.insert (pages.begin() + p, std::vector<std::string>());
    return AAX_SUCCESS;
}
AAX_Result FakePageTable::RemovePage (int32_t p)
{
    if (p < 0 || p >= (int32_t) pages.size())
        return AAX_ERROR_INVALID_ARGUMENT;
    pages.erase (pages.begin() + p);
    return AAX_SUCCESS;
}
// The count is the size of the page's slot vector, including empty slots padded in by
// MapParameterID or blanked by ClearMappedParameter.
AAX_Result FakePageTable::GetNumMappedParameterIDs (int32_t p, int32_t* o)
{
    if (p < 0 || p >= (int32_t) pages.size() || o == nullptr)
        return AAX_ERROR_INVALID_ARGUMENT;
    *o = (int32_t) pages[(size_t) p].size();
    return AAX_SUCCESS;
}
// The slot is kept and only its ID text is emptied, so later slots keep their indices.
AAX_Result FakePageTable::ClearMappedParameter (int32_t p, int32_t i)
{
    if (p < 0 || p >= (int32_t) pages.size() || i < 0 || i >= (int32_t) pages[(size_t) p].size())
        return AAX_ERROR_INVALID_ARGUMENT;
    pages[(size_t) p][(size_t) i].clear();
    return AAX_SUCCESS;
}
AAX_Result FakePageTable::GetMappedParameterID (int32_t p, int32_t i, AAX_IString* o)
{
    if (p < 0 || p >= (int32_t) pages.size() || i < 0 || i >= (int32_t) pages[(size_t) p].size() || o == nullptr)
        return AAX_ERROR_INVALID_ARGUMENT;
    o->Set (pages[(size_t) p][(size_t) i].c_str());
    return AAX_SUCCESS;
}
// A page grows on demand up to slot 64, padding with empty IDs. For example, mapping slot 3 on an
// empty page leaves slots 0 to 2 empty and the size at 4. Pages themselves must already exist.
AAX_Result FakePageTable::MapParameterID (AAX_CParamID id, int32_t p, int32_t i)
{
    if (p < 0 || p >= (int32_t) pages.size() || i < 0 || i > 64)
        return AAX_ERROR_INVALID_ARGUMENT;
    auto& page = pages[(size_t) p];
    if ((size_t) i >= page.size())
        page.resize ((size_t) i + 1);
    page[(size_t) i] = text (id);
    return AAX_SUCCESS;
}
AAX_Result FakePageTable::GetNumParametersWithNameVariations (int32_t* o) { if (o) *o = (int32_t) nameVariations.size(); return AAX_SUCCESS; }
// The index walks the name-variation container in its own iteration order. It is bounds-checked
// first, so std::advance never steps past the end.
AAX_Result FakePageTable::GetNameVariationParameterIDAtIndex (int32_t i, AAX_IString* o)
{
    if (i < 0 || i >= (int32_t) nameVariations.size() || o == nullptr)
        return AAX_ERROR_INVALID_ARGUMENT;
    auto it = nameVariations.begin();
    std::advance (it, i);
    o->Set (it->first.c_str());
    return AAX_SUCCESS;
}
AAX_Result FakePageTable::GetNumNameVariationsForParameter (AAX_CPageTableParamID id, int32_t* o)
{
    const auto found = nameVariations.find (text (id));
    if (o) *o = found == nameVariations.end() ? 0 : (int32_t) found->second.size();
    return AAX_SUCCESS;
}
// The inner container is keyed by length. The key goes out through l and the name through o.
AAX_Result FakePageTable::GetParameterNameVariationAtIndex (AAX_CPageTableParamID id, int32_t i, AAX_IString* o, int32_t* l)
{
    const auto found = nameVariations.find (text (id));
    if (found == nameVariations.end() || i < 0 || i >= (int32_t) found->second.size() || o == nullptr || l == nullptr)
        return AAX_ERROR_INVALID_ARGUMENT;
    auto it = found->second.begin();
    std::advance (it, i);
    *l = it->first;
    o->Set (it->second.c_str());
    return AAX_SUCCESS;
}
AAX_Result FakePageTable::GetParameterNameVariationOfLength (AAX_CPageTableParamID id, int32_t l, AAX_IString* o)
{
    const auto found = nameVariations.find (text (id));
    // The length is checked with count first, so the subscript below never inserts an empty entry.
    if (found == nameVariations.end() || o == nullptr || found->second.count (l) == 0)
        return AAX_ERROR_INVALID_ARGUMENT;
    o->Set (found->second[l].c_str());
    return AAX_SUCCESS;
}
AAX_Result FakePageTable::ClearParameterNameVariations() { nameVariations.clear(); return AAX_SUCCESS; }
AAX_Result FakePageTable::ClearNameVariationsForParameter (AAX_CPageTableParamID id) { nameVariations.erase (text (id)); return AAX_SUCCESS; }
// Setting a variation of the same length again replaces the earlier name for that parameter.
AAX_Result FakePageTable::SetParameterNameVariation (AAX_CPageTableParamID id, const AAX_IString& v, int32_t l)
{
    nameVariations[text (id)][l] = text (v.Get());
    return AAX_SUCCESS;
}

//==============================================================================
FakeController::FakeController (HostSession& session) : HostObject ("controller", 1), mSession (session) {}

// Two independent knobs: controllerVersion gates the controller interfaces and
// pageTableControllerVersion gates the page-table controller ones. Either family can be hidden
// alone.
acfResult FakeController::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.controllerVersion;
    const int p = mSession.config.pageTableControllerVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (static_cast<AAX_IACFController*> (this)), true },
        { IID_IAAXControllerV1, static_cast<AAX_IACFController*> (this), v >= 1 },
        { IID_IAAXControllerV2, static_cast<AAX_IACFController_V2*> (this), v >= 2 },
        { IID_IAAXControllerV3, static_cast<AAX_IACFController_V3*> (this), v >= 3 },
        { IID_IAAXPageTableControllerV1, static_cast<AAX_IACFPageTableController*> (this), p >= 1 },
        { IID_IAAXPageTableControllerV2, static_cast<AAX_IACFPageTableController_V2*> (this), p >= 2 } });
}

// The lock lets concurrent calls append to the log without racing. Each entry is the call name,
// plus its arguments for calls that change state.
void FakeController::Record (std::string call)
{
    std::lock_guard<std::mutex> lock (mLock);
    calls.push_back (std::move (call));
}

AAX_Result FakeController::GetEffectID (AAX_IString* o) { Record ("GetEffectID"); if (o) o->Set ("com.Morvenlabs.Vorn2"); return AAX_SUCCESS; }
AAX_Result FakeController::GetSampleRate (AAX_CSampleRate* o) { Record ("GetSampleRate"); if (o) *o = sampleRate; return AAX_SUCCESS; }
AAX_Result FakeController::GetInputStemFormat (AAX_EStemFormat* o) { Record ("GetInputStemFormat"); if (o) *o = inputStemFormat; return AAX_SUCCESS; }
AAX_Result FakeController::GetOutputStemFormat (AAX_EStemFormat* o) { Record ("GetOutputStemFormat"); if (o) *o = outputStemFormat; return AAX_SUCCESS; }
AAX_Result FakeController::GetSignalLatency (int32_t* o) { Record ("GetSignalLatency"); if (o) *o = latency; return AAX_SUCCESS; }
AAX_Result FakeController::GetCycleCount (AAX_EProperty, AAX_CPropertyValue* o) { Record ("GetCycleCount"); if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result FakeController::GetTODLocation (AAX_CTimeOfDay* o) { Record ("GetTODLocation"); if (o) *o = 0; return AAX_SUCCESS; }
// The new latency is stored, so a later GetSignalLatency returns it.
AAX_Result FakeController::SetSignalLatency (int32_t n) { Record ("SetSignalLatency(" + std::to_string (n) + ")"); latency = n; return AAX_SUCCESS; }
AAX_Result FakeController::SetCycleCount (AAX_EProperty*, AAX_CPropertyValue*, int32_t) { Record ("SetCycleCount"); return AAX_SUCCESS; }
// The payload is copied, so the module may reuse its buffer at once. A null pointer gives an empty
// packet, while the logged size is still the one passed.
AAX_Result FakeController::PostPacket (AAX_CFieldIndex f, const void* p, uint32_t s)
{
    Record ("PostPacket(" + std::to_string (f) + "," + std::to_string (s) + ")");
    Packet packet { f, {} };
    if (p != nullptr)
        packet.bytes.assign (static_cast<const uint8_t*> (p), static_cast<const uint8_t*> (p) + s);
    // Taken separately from the lock inside Record, which has already been released, so the two
    // never nest.
    std::lock_guard<std::mutex> lock (mLock);
    packets.push_back (std::move (packet));
    return AAX_SUCCESS;
}
AAX_Result FakeController::GetCurrentMeterValue (AAX_CTypeID, float* o) { Record ("GetCurrentMeterValue"); if (o) *o = 0.0f; return AAX_SUCCESS; }
AAX_Result FakeController::GetMeterPeakValue (AAX_CTypeID, float* o) { Record ("GetMeterPeakValue"); if (o) *o = 0.0f; return AAX_SUCCESS; }
AAX_Result FakeController::ClearMeterPeakValue (AAX_CTypeID) { Record ("ClearMeterPeakValue"); return AAX_SUCCESS; }
AAX_Result FakeController::GetMeterClipped (AAX_CTypeID, AAX_CBoolean* o) { Record ("GetMeterClipped"); if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result FakeController::ClearMeterClipped (AAX_CTypeID) { Record ("ClearMeterClipped"); return AAX_SUCCESS; }
AAX_Result FakeController::GetMeterCount (uint32_t* o) { Record ("GetMeterCount"); if (o) *o = 0; return AAX_SUCCESS; }
// Never delivers a MIDI packet: every call answers AAX_ERROR_NULL_OBJECT and leaves the outputs
// untouched.
AAX_Result FakeController::GetNextMIDIPacket (AAX_CFieldIndex*, AAX_CMidiPacket*) { Record ("GetNextMIDIPacket"); return AAX_ERROR_NULL_OBJECT; }
AAX_Result FakeController::SendNotification (AAX_CTypeID t, const void*, uint32_t s) { Record ("SendNotification(" + std::to_string (t) + "," + std::to_string (s) + ")"); return AAX_SUCCESS; }
AAX_Result FakeController::GetHybridSignalLatency (int32_t* o) { Record ("GetHybridSignalLatency"); if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result FakeController::GetCurrentAutomationTimestamp (AAX_CTransportCounter* o) { Record ("GetCurrentAutomationTimestamp"); if (o) *o = 77; return AAX_SUCCESS; }
AAX_Result FakeController::GetHostName (AAX_IString* o) { Record ("GetHostName"); if (o) o->Set ("Vorn2 test host"); return AAX_SUCCESS; }
AAX_Result FakeController::GetPlugInTargetPlatform (AAX_CTargetPlatform* o) { Record ("GetPlugInTargetPlatform"); if (o) *o = AAX_eTargetPlatform_Native; return AAX_SUCCESS; }
AAX_Result FakeController::GetIsAudioSuite (AAX_CBoolean* o) { Record ("GetIsAudioSuite"); if (o) *o = isAudioSuite; return AAX_SUCCESS; }

// The four table-copy calls log only whether a table object was passed. They fill nothing and
// return tableCopyResult, so a test chooses the outcome.
AAX_Result FakeController::CopyTableForEffect (AAX_CPropertyValue, AAX_CPropertyValue, AAX_CPropertyValue, uint32_t, IACFUnknown* oTable)
{
    Record (std::string ("CopyTableForEffect(") + (oTable != nullptr ? "table" : "null") + ")");
    return tableCopyResult;
}
AAX_Result FakeController::CopyTableOfLayoutForEffect (const char*, const char*, uint32_t, IACFUnknown* oTable)
{
    Record (std::string ("CopyTableOfLayoutForEffect(") + (oTable != nullptr ? "table" : "null") + ")");
    return tableCopyResult;
}
AAX_Result FakeController::CopyTableForEffectFromFile (const char*, AAX_ETextEncoding, AAX_CPropertyValue, AAX_CPropertyValue, AAX_CPropertyValue, uint32_t, IACFUnknown* oTable)
{
    Record (std::string ("CopyTableForEffectFromFile(") + (oTable != nullptr ? "table" : "null") + ")");
    return tableCopyResult;
}
AAX_Result FakeController::CopyTableOfLayoutFromFile (const char*, AAX_ETextEncoding, const char*, uint32_t, IACFUnknown* oTable)
{
    Record (std::string ("CopyTableOfLayoutFromFile(") + (oTable != nullptr ? "table" : "null") + ")");
    return tableCopyResult;
}

//==============================================================================
FakeAutomationDelegate::FakeAutomationDelegate (HostSession& session) : HostObject ("automation delegate", 1), mSession (session) {}

// The automation delegate is offered only when offersAutomationDelegate is set; IACFUnknown is
// always answered.
acfResult FakeAutomationDelegate::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXAutomationDelegateV1, static_cast<AAX_IACFAutomationDelegate*> (this), mSession.config.offersAutomationDelegate } });
}

void FakeAutomationDelegate::Record (std::string call)
{
    std::lock_guard<std::mutex> lock (mLock);
    calls.push_back (std::move (call));
}

// Every automation call is logged with the parameter ID and value, and succeeds without changing
// anything the module can read back.
AAX_Result FakeAutomationDelegate::RegisterParameter (AAX_CParamID id) { Record ("RegisterParameter(" + text (id) + ")"); return AAX_SUCCESS; }
AAX_Result FakeAutomationDelegate::UnregisterParameter (AAX_CParamID id) { Record ("UnregisterParameter(" + text (id) + ")"); return AAX_SUCCESS; }
AAX_Result FakeAutomationDelegate::PostSetValueRequest (AAX_CParamID id, double v) { Record ("PostSetValueRequest(" + text (id) + "," + std::to_string (v) + ")"); return AAX_SUCCESS; }
AAX_Result FakeAutomationDelegate::PostCurrentValue (AAX_CParamID id, double v) { Record ("PostCurrentValue(" + text (id) + "," + std::to_string (v) + ")"); return AAX_SUCCESS; }
AAX_Result FakeAutomationDelegate::PostTouchRequest (AAX_CParamID id) { Record ("PostTouchRequest(" + text (id) + ")"); return AAX_SUCCESS; }
AAX_Result FakeAutomationDelegate::PostReleaseRequest (AAX_CParamID id) { Record ("PostReleaseRequest(" + text (id) + ")"); return AAX_SUCCESS; }
AAX_Result FakeAutomationDelegate::GetTouchState (AAX_CParamID id, AAX_CBoolean* o) { Record ("GetTouchState(" + text (id) + ")"); if (o) *o = 0; return AAX_SUCCESS; }

//==============================================================================
FakeTransport::FakeTransport (HostSession& session) : HostObject ("transport", 1), mSession (session) {}

acfResult FakeTransport::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.transportVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXTransportV1, static_cast<AAX_IACFTransport*> (this), v >= 1 },
        { IID_IAAXTransportV2, static_cast<AAX_IACFTransport_V2*> (this), v >= 2 },
        { IID_IAAXTransportV3, static_cast<AAX_IACFTransport_V3*> (this), v >= 3 } });
}

AAX_Result FakeTransport::GetCurrentTempo (double* o) { if (o) *o = tempo; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetCurrentMeter (int32_t* n, int32_t* d) { if (n) *n = numerator; if (d) *d = denominator; return AAX_SUCCESS; }
AAX_Result FakeTransport::IsTransportPlaying (bool* o) { if (o) *o = playing; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetCurrentTickPosition (int64_t* o) { if (o) *o = tickPosition; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetCurrentLoopPosition (bool* l, int64_t* s, int64_t* e) { if (l) *l = looping; if (s) *s = loopStart; if (e) *e = loopEnd; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetCurrentNativeSampleLocation (int64_t* o) { if (o) *o = sampleLocation; return AAX_SUCCESS; }
// Answers twice the sample location it is given. For example, 480 gives 960.
AAX_Result FakeTransport::GetCustomTickPosition (int64_t* o, int64_t s) { if (o) *o = s * 2; return AAX_SUCCESS; }
// Always answers bar 1, beat 1 and zero ticks, whatever sample location is passed.
AAX_Result FakeTransport::GetBarBeatPosition (int32_t* b, int32_t* bt, int64_t* t, int64_t) { if (b) *b = 1; if (bt) *bt = 1; if (t) *t = 0; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetTicksPerQuarter (uint32_t* o) { if (o) *o = 960000; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetCurrentTicksPerBeat (uint32_t* o) { if (o) *o = 960000; return AAX_SUCCESS; }
// The selection start is reported as the current native sample location.
AAX_Result FakeTransport::GetTimelineSelectionStartPosition (int64_t* o) { if (o) *o = sampleLocation; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetTimeCodeInfo (AAX_EFrameRate* r, int32_t* o) { if (r) *r = frameRate; if (o) *o = timeCodeOffset; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetFeetFramesInfo (AAX_EFeetFramesRate* r, int64_t* o) { if (r) *r = AAX_eFeetFramesRate_24; if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result FakeTransport::IsMetronomeEnabled (int32_t* o) { if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result FakeTransport::GetHDTimeCodeInfo (AAX_EFrameRate* r, int64_t* o) { if (r) *r = frameRate; if (o) *o = hdTimeCodeOffset; return AAX_SUCCESS; }

//==============================================================================
FakeViewContainer::FakeViewContainer (HostSession& session) : HostObject ("view container", 1), mSession (session) {}

// The view container exposes V1 and V2 up to viewContainerVersion. The recording methods below
// only log the call and store size requests.
acfResult FakeViewContainer::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.viewContainerVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXViewContainerV1, static_cast<AAX_IACFViewContainer*> (this), v >= 1 },
        { IID_IAAXViewContainerV2, static_cast<AAX_IACFViewContainer_V2*> (this), v >= 2 } });
}

// GetType and GetPtr return the configured type and native view pointer, so a test controls what
// kind of view the module sees.
int32_t FakeViewContainer::GetType() { calls.push_back ("GetType"); return type; }
void* FakeViewContainer::GetPtr() { calls.push_back ("GetPtr"); return nativeView; }
AAX_Result FakeViewContainer::GetModifiers (uint32_t* o) { calls.push_back ("GetModifiers"); if (o) *o = modifiers; return AAX_SUCCESS; }
AAX_Result FakeViewContainer::SetViewSize (const AAX_Point& s) { calls.push_back ("SetViewSize"); sizeRequests.push_back (s); return AAX_SUCCESS; }
AAX_Result FakeViewContainer::HandleParameterMouseDown (AAX_CParamID id, uint32_t) { calls.push_back ("MouseDown(" + text (id) + ")"); return AAX_SUCCESS; }
AAX_Result FakeViewContainer::HandleParameterMouseDrag (AAX_CParamID id, uint32_t) { calls.push_back ("MouseDrag(" + text (id) + ")"); return AAX_SUCCESS; }
AAX_Result FakeViewContainer::HandleParameterMouseUp (AAX_CParamID id, uint32_t) { calls.push_back ("MouseUp(" + text (id) + ")"); return AAX_SUCCESS; }
AAX_Result FakeViewContainer::HandleMultipleParametersMouseDown (const AAX_CParamID*, uint32_t n, uint32_t) { calls.push_back ("MultipleMouseDown(" + std::to_string (n) + ")"); return AAX_SUCCESS; }
AAX_Result FakeViewContainer::HandleMultipleParametersMouseDrag (const AAX_CParamID*, uint32_t n, uint32_t) { calls.push_back ("MultipleMouseDrag(" + std::to_string (n) + ")"); return AAX_SUCCESS; }
AAX_Result FakeViewContainer::HandleMultipleParametersMouseUp (const AAX_CParamID*, uint32_t n, uint32_t) { calls.push_back ("MultipleMouseUp(" + std::to_string (n) + ")"); return AAX_SUCCESS; }

//==============================================================================
FakeHostProcessorDelegate::FakeHostProcessorDelegate (HostSession& session) : HostObject ("host-processor delegate", 1), mSession (session) {}

acfResult FakeHostProcessorDelegate::QueryInterface (const acfIID& iid, void** ppOut)
{
    const int v = mSession.config.hostProcessorDelegateVersion;
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXHostProcessorDelegateV1, static_cast<AAX_IACFHostProcessorDelegate*> (this), v >= 1 },
        { IID_IAAXHostProcessorDelegateV2, static_cast<AAX_IACFHostProcessorDelegate_V2*> (this), v >= 2 },
        { IID_IAAXHostProcessorDelegateV3, static_cast<AAX_IACFHostProcessorDelegate_V3*> (this), v >= 3 } });
}

// Only the channel count and length are logged; the audio pointers and the output length are
// ignored.
AAX_Result FakeHostProcessorDelegate::GetAudio (const float* const[], int32_t c, int64_t l, int32_t*) { calls.push_back ("GetAudio(" + std::to_string (c) + "," + std::to_string (l) + ")"); return AAX_SUCCESS; }
int32_t FakeHostProcessorDelegate::GetSideChainInputNum() { calls.push_back ("GetSideChainInputNum"); return sideChainInput; }
AAX_Result FakeHostProcessorDelegate::ForceAnalyze() { calls.push_back ("ForceAnalyze"); return AAX_SUCCESS; }
AAX_Result FakeHostProcessorDelegate::ForceProcess() { calls.push_back ("ForceProcess"); return AAX_SUCCESS; }

//==============================================================================
FakePrivateDataAccess::FakePrivateDataAccess (HostSession& session) : HostObject ("private-data access", 1), mSession (session) {}

acfResult FakePrivateDataAccess::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXPrivateDataAccessV1, static_cast<AAX_IACFPrivateDataAccess*> (this), mSession.config.offersPrivateDataAccess } });
}

// Reads and writes are logged by field, offset and size only. No data is copied either way.
AAX_Result FakePrivateDataAccess::ReadPortDirect (AAX_CFieldIndex f, uint32_t o, uint32_t s, void*) { calls.push_back ("Read(" + std::to_string (f) + "," + std::to_string (o) + "," + std::to_string (s) + ")"); return AAX_SUCCESS; }
AAX_Result FakePrivateDataAccess::WritePortDirect (AAX_CFieldIndex f, uint32_t o, uint32_t s, const void*) { calls.push_back ("Write(" + std::to_string (f) + "," + std::to_string (o) + "," + std::to_string (s) + ")"); return AAX_SUCCESS; }

//==============================================================================
FakeComponentFactory::FakeComponentFactory (HostSession& session) : HostObject ("component factory", 1), mSession (session) {}

// Description-host queries go to the session's shared object, which applies its own config check,
// so the factory never offers a second description host.
acfResult FakeComponentFactory::QueryInterface (const acfIID& iid, void** ppOut)
{
    if (iid == IID_IAAXDescriptionHostV1)
        return mSession.DescriptionHost().QueryInterface (iid, ppOut);

    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IACFComponentFactory, static_cast<IACFComponentFactory*> (this), true } });
}

// Each call creates a new object owned by the session. Property maps and page tables start with no
// host reference, so the only references come from the query. If the query fails, the new object
// stays in the session unreferenced. Unknown class IDs leave the output null.
acfResult FakeComponentFactory::CreateInstance (const acfCLSID& clsid, IACFUnknown*, const acfIID& iid, void** ppOut)
{
    if (ppOut == nullptr)
        return ACF_E_POINTER;
    *ppOut = nullptr;

    if (clsid == AAXCompID_HostServices)        return mSession.Create<FakeHostServices>().QueryInterface (iid, ppOut);
    if (clsid == AAXCompID_AAXCollection)       return mSession.Create<FakeCollection>().QueryInterface (iid, ppOut);
    if (clsid == AAXCompID_AAXEffectDescriptor) return mSession.Create<FakeEffectDescriptor>().QueryInterface (iid, ppOut);
    if (clsid == AAXCompID_AAXComponentDescriptor) return mSession.Create<FakeComponentDescriptor>().QueryInterface (iid, ppOut);
    if (clsid == AAXCompID_AAXPropertyMap)      return mSession.Create<FakePropertyMap> (0).QueryInterface (iid, ppOut);
    if (clsid == AAXCompID_PageTable)           return mSession.Create<FakePageTable> (0).QueryInterface (iid, ppOut);
    return ACF_E_NOINTERFACE;
}

//==============================================================================
FakeHostUnknown::FakeHostUnknown (HostSession& session) : HostObject ("host unknown", 1), mSession (session) {}

// Routes each interface to the session's fixed objects, whose own tables decide version support.
// Only the factory and the host definition have refusal modes here.
acfResult FakeHostUnknown::QueryInterface (const acfIID& iid, void** ppOut)
{
    if (ppOut == nullptr)
        return ACF_E_POINTER;

    const HostConfig& c = mSession.config;
    if (iid == IID_IACFComponentFactory)
    {
        // With answersNull the query reports success but writes a null pointer.
        if (c.factory == HostConfig::Factory::answersNull)
        {
            *ppOut = nullptr;
            return ACF_OK; // says yes, hands out nothing
        }
        if (c.factory == HostConfig::Factory::absent)
        {
            *ppOut = nullptr;
            return ACF_E_NOINTERFACE;
        }
        return mSession.mFactory.QueryInterface (iid, ppOut);
    }
    if (iid == IID_IAAXDescriptionHostV1)
        return mSession.mDescriptionHost.QueryInterface (iid, ppOut);
    if (iid == IID_IACFDefinition)
    {
        if (! c.offersHostDefinition)
        {
            *ppOut = nullptr;
            return ACF_E_NOINTERFACE;
        }
        return mSession.mHostDefinition.QueryInterface (iid, ppOut);
    }
    if (iid == IID_IAAXControllerV1 || iid == IID_IAAXControllerV2 || iid == IID_IAAXControllerV3
        || iid == IID_IAAXPageTableControllerV1 || iid == IID_IAAXPageTableControllerV2)
        return mSession.mController.QueryInterface (iid, ppOut);
    if (iid == IID_IAAXAutomationDelegateV1)
        return mSession.mAutomationDelegate.QueryInterface (iid, ppOut);
    if (iid == IID_IAAXTransportV1 || iid == IID_IAAXTransportV2 || iid == IID_IAAXTransportV3)
        return mSession.mTransport.QueryInterface (iid, ppOut);
    if (iid == IID_IAAXHostProcessorDelegateV1 || iid == IID_IAAXHostProcessorDelegateV2 || iid == IID_IAAXHostProcessorDelegateV3)
        return mSession.mHostProcessorDelegate.QueryInterface (iid, ppOut);

    // Any interface not routed above is refused unless it is IACFUnknown itself.
    return AnswerQuery (iid, ppOut, { { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true } });
}

//==============================================================================
HostSession::HostSession (HostConfig c)
    : config (std::move (c)),
      mHostUnknown (*this), mFactory (*this), mDescriptionHost (*this), mController (*this),
      mAutomationDelegate (*this), mTransport (*this), mViewContainer (*this), mHostProcessorDelegate (*this),
      mPrivateDataAccess (*this), mPageTableTemplate (*this, 1)
{
}

// Destroying the session destroys every object it owns, including those made through Create, so no
// pointer the module kept may be used after this.
HostSession::~HostSession() = default;

// Works only for objects whose dynamic type derives from HostObject. A null or foreign pointer
// gives null, which callers turn into AAX_ERROR_NULL_OBJECT.
HostObject* HostSession::Find (IACFUnknown* unknown) const
{
    return unknown != nullptr ? dynamic_cast<HostObject*> (unknown) : nullptr;
}

// Starts from the session's fixed objects and adds every created one. Objects embedded in others,
// such as a collection's plug-in definition or a feature's property map, are not in mCreated and
// are added explicitly. Entries read "kind: count", for example "controller: 2".
std::vector<std::string> HostSession::OutstandingReferences() const
{
    std::vector<const HostObject*> objects = { &mHostUnknown, &mFactory, &mDescriptionHost, &mHostDefinition, &mController,
                                               &mAutomationDelegate, &mTransport, &mViewContainer, &mHostProcessorDelegate,
                                               &mPrivateDataAccess, &mPageTableTemplate };
    std::vector<std::string> outstanding;
    std::lock_guard<std::mutex> lock (mLock);
    for (auto& created : mCreated)
    {
        objects.push_back (created.get());
        if (auto* collection = dynamic_cast<const FakeCollection*> (created.get()))
            objects.push_back (&collection->pluginDefinition);
        if (auto* feature = dynamic_cast<const FakeFeatureInfo*> (created.get()))
            objects.push_back (&feature->properties);
    }

    // Only module-held references count. The host's own starting references, such as the 1 given
    // to the controller, are tracked separately and never reported.
    for (const HostObject* object : objects)
        if (object->ModuleReferences() != 0)
            outstanding.push_back (object->Kind() + ": " + std::to_string (object->ModuleReferences()));
    return outstanding;
}

// Both return copies made under the lock, so callers can iterate while the module keeps recording.
std::vector<TraceRecord> HostSession::Traces() const { std::lock_guard<std::mutex> lock (mLock); return mTraces; }
std::vector<AssertionRecord> HostSession::Assertions() const { std::lock_guard<std::mutex> lock (mLock); return mAssertions; }

// Clears traces and assertions together under one lock, so a reader never sees one list emptied
// without the other.
void HostSession::ClearRecords()
{
    std::lock_guard<std::mutex> lock (mLock);
    mTraces.clear();
    mAssertions.clear();
}

void HostSession::RecordTrace (int32_t priority, const char* t)
{
    std::lock_guard<std::mutex> lock (mLock);
    mTraces.push_back ({ priority, text (t) });
}

// Null file or note strings are stored as "(null)". The flags are kept as given; Assert always
// passes 0.
void HostSession::RecordAssertion (const char* file, int32_t line, const char* t, int32_t flags)
{
    std::lock_guard<std::mutex> lock (mLock);
    mAssertions.push_back ({ text (file), line, text (t), flags });
}
}
