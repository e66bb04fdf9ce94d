// The test host: the host side of the component framework, played from what the module expects of it.
// One HostSession owns every host object; each interface version can be switched off, and the failures
// a module must survive (no factory, a factory that hands out nothing, a collection without a plug-in
// definition) can be simulated. Every reference handed to the module is counted, so a test or the
// describe command can check that all of them came back.
#pragma once

#include "HostObject.h"

#include <AAX_IACFAutomationDelegate.h>
#include <AAX_IACFController.h>
#include <AAX_IACFDescription.h>
#include <AAX_IACFHostProcessorDelegate.h>
#include <AAX_IACFHostServices.h>
#include <AAX_IACFPageTable.h>
#include <AAX_IACFPrivateDataAccess.h>
#include <AAX_IACFTransport.h>
#include <AAX_IACFViewContainer.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vorn2::testhost
{
    // Declared ahead because every fake below keeps a HostSession reference, while HostSession
    // holds those fakes by value and so must be defined last.
    class HostSession;

    /** What the host offers. Version numbers are the newest version offered (0: the interface is absent). */
    struct HostConfig
    {
        // Defaults to present; the other two values select the failure cases the module must
        // survive.
        enum class Factory { present, absent, answersNull };

        Factory factory = Factory::present;
        // The default 3 matches FakeHostServices deriving from the _V3 interface, so by default
        // the newest version this fake implements is offered.
        int hostServicesVersion = 3;
        // Together with offersHostDefinition, lets a test remove the description host or the host
        // definition without touching the other interfaces.
        bool offersDescriptionHost = true;
        bool offersHostDefinition = true;
        // Chooses whether the collection also exposes its embedded pluginDefinition member.
        bool collectionOffersPluginDefinition = true;
        // Defaults to 2, matching FakeEffectDescriptor's _V2 base.
        int effectDescriptorVersion = 2;
        // Defaults to 3, matching FakeComponentDescriptor's _V3 base.
        int componentDescriptorVersion = 3;
        // Defaults to 3, matching FakePropertyMap's _V3 base.
        int propertyMapVersion = 3;
        // Held as plain int32_t property IDs, not AAX_EProperty, so a test can list any number. A
        // std::set makes duplicates collapse and keeps lookup by ID cheap.
        std::set<int32_t> propertiesRefused;    // property maps refuse to add these
        // All or nothing: no per-property control, unlike propertiesRefused for additions.
        bool propertyRemovalFails = false;      // property maps refuse every removal
        bool offersFeatureInfo = true;
        // Fed to FakeFeatureInfo::SupportLevel; the default value means the answer is given per
        // property.
        int32_t stemFormatSupportLevel = 4;     // AAX_eSupportLevel_ByProperty
        // Keyed by stem format, so each format has one level and a later entry for the same format
        // replaces the earlier one.
        std::map<int32_t, int32_t> stemFormatSupport; // stem format -> support level (2 = supported)

        // Defaults to 3, matching FakeController's AAX_IACFController_V3 base.
        int controllerVersion = 3;
        // Versioned separately from controllerVersion because FakeController also implements
        // AAX_IACFPageTableController_V2; the default 2 matches that base.
        int pageTableControllerVersion = 2;
        // With offersPrivateDataAccess, a plain switch rather than a version, since those fakes
        // derive from unversioned interfaces.
        bool offersAutomationDelegate = true;
        // The defaults for transport (3), view container (2), page table (2) and host processor
        // delegate (3) each equal the _Vn suffix of the matching fake's base class.
        int transportVersion = 3;
        int viewContainerVersion = 2;
        int pageTableVersion = 2;
        int hostProcessorDelegateVersion = 3;
        bool offersPrivateDataAccess = true;
    };

    //==============================================================================
    struct TraceRecord { int32_t priority; std::string text; };
    // Has one field per argument of HandleAssertFailure. The strings are std::string copies, so a
    // record stays readable after the module's char pointers are gone.
    struct AssertionRecord { std::string file; int32_t line; std::string text; int32_t flags; };

    // Routes the module's assertions and traces into the session's records. It derives from the
    // _V3 interface and from HostObject, which carries the reference bookkeeping.
    class FakeHostServices : public AAX_IACFHostServices_V3, public HostObject
    {
    public:
        // Keeps only a reference to the session, so the session must outlive this object; as a
        // member of HostSession it does.
        explicit FakeHostServices (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE Assert (const char* iFile, int32_t iLine, const char* iNote) override;
        AAX_Result ACFMETHODCALLTYPE Trace (int32_t iPriority, const char* iMessage) override;
        AAX_Result ACFMETHODCALLTYPE StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) override;
        AAX_Result ACFMETHODCALLTYPE HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) override;
    private:
        // Shared by every fake; it is the only route from a host object back to the session's
        // records and configuration.
        HostSession& mSession;
    };

    //==============================================================================
    class FakePropertyMap : public AAX_IACFPropertyMap_V3, public HostObject
    {
    public:
        // Unlike most fakes, it takes an extra int at construction, as does FakePageTable.
        FakePropertyMap (HostSession& session, int hostReferences);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_CBoolean ACFMETHODCALLTYPE GetProperty (AAX_EProperty iProperty, AAX_CPropertyValue* oValue) override;
        AAX_Result ACFMETHODCALLTYPE AddProperty (AAX_EProperty iProperty, AAX_CPropertyValue iValue) override;
        AAX_Result ACFMETHODCALLTYPE RemoveProperty (AAX_EProperty iProperty) override;
        AAX_Result ACFMETHODCALLTYPE AddPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad* iPluginIDs, uint32_t iNumPluginIDs) override;
        AAX_CBoolean ACFMETHODCALLTYPE GetPropertyWithIDArray (AAX_EProperty iProperty, const AAX_SPlugInIdentifierTriad** oPluginIDs, uint32_t* oNumPluginIDs) override;
        AAX_CBoolean ACFMETHODCALLTYPE GetPointerProperty (AAX_EProperty iProperty, const void** oValue) override;
        AAX_Result ACFMETHODCALLTYPE AddPointerProperty (AAX_EProperty iProperty, const void* iValue) override;

        // Scalar properties by ID. They are kept in a separate map from pointers and idArrays, one
        // per kind of Add call, so the same property ID may appear in more than one.
        std::map<int32_t, int32_t> values;
        std::map<int32_t, const void*> pointers;
        // Each entry is a std::vector of triads, so the map holds its own copies of the
        // identifiers rather than the caller's array.
        std::map<int32_t, std::vector<AAX_SPlugInIdentifierTriad>> idArrays;
        bool answersDescriptionHost = false; // lets the map lead to the description host
    private:
        HostSession& mSession;
    };

    //==============================================================================
    class FakeComponentDescriptor : public AAX_IACFComponentDescriptor_V3, public HostObject
    {
    public:
        // Records the module's component layout as plain data for a test to inspect afterwards.
        explicit FakeComponentDescriptor (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE Clear() override;
        AAX_Result ACFMETHODCALLTYPE AddReservedField (AAX_CFieldIndex iFieldIndex, uint32_t iFieldType) override;
        AAX_Result ACFMETHODCALLTYPE AddAudioIn (AAX_CFieldIndex iFieldIndex) override;
        AAX_Result ACFMETHODCALLTYPE AddAudioOut (AAX_CFieldIndex iFieldIndex) override;
        AAX_Result ACFMETHODCALLTYPE AddAudioBufferLength (AAX_CFieldIndex iFieldIndex) override;
        AAX_Result ACFMETHODCALLTYPE AddSampleRate (AAX_CFieldIndex iFieldIndex) override;
        AAX_Result ACFMETHODCALLTYPE AddClock (AAX_CFieldIndex iFieldIndex) override;
        AAX_Result ACFMETHODCALLTYPE AddSideChainIn (AAX_CFieldIndex iFieldIndex) override;
        AAX_Result ACFMETHODCALLTYPE AddDataInPort (AAX_CFieldIndex iFieldIndex, uint32_t iPacketSize, AAX_EDataInPortType iPortType) override;
        AAX_Result ACFMETHODCALLTYPE AddAuxOutputStem (AAX_CFieldIndex iFieldIndex, int32_t iStemFormat, const char iNameUTF8[]) override;
        AAX_Result ACFMETHODCALLTYPE AddPrivateData (AAX_CFieldIndex iFieldIndex, int32_t iDataSize, uint32_t iOptions) override;
        AAX_Result ACFMETHODCALLTYPE AddDMAInstance (AAX_CFieldIndex iFieldIndex, int32_t iDMAMode) override;
        AAX_Result ACFMETHODCALLTYPE AddMIDINode (AAX_CFieldIndex iFieldIndex, AAX_EMIDINodeType iNodeType, const char iNodeName[], uint32_t iChannelMask) override;
        AAX_Result ACFMETHODCALLTYPE AddProcessProc_Native (AAX_CProcessProc iProcessProc, IACFUnknown* iProperties, AAX_CInstanceInitProc iInstanceInitProc,
                                                            AAX_CBackgroundProc iBackgroundProc, AAX_CSelector* oProcID) override;
        AAX_Result ACFMETHODCALLTYPE AddProcessProc_TI (const char iDLLFileNameUTF8[], const char iProcessProcSymbol[], IACFUnknown* iProperties,
                                                        const char iInstanceInitProcSymbol[], const char iBackgroundProcSymbol[], AAX_CSelector* oProcID) override;
        AAX_Result ACFMETHODCALLTYPE AddMeters (AAX_CFieldIndex iFieldIndex, const AAX_CTypeID* iMeterIDs, uint32_t iMeterCount) override;
        AAX_Result ACFMETHODCALLTYPE AddTemporaryData (AAX_CFieldIndex iFieldIndex, uint32_t iDataElementSize) override;
        AAX_Result ACFMETHODCALLTYPE AddProcessProc (IACFUnknown* iProperties, AAX_CSelector* oProcIDs, int32_t iProcIDsSize) override;

        // A single record type for all the field-adding calls. An int64_t detail can hold either
        // the uint32_t or the int32_t extra (field type, packet size, stem format, data size)
        // without loss.
        struct Field { std::string kind; AAX_CFieldIndex index; int64_t detail; };
        // One entry per registered process procedure. Native and TI procedures share the struct,
        // so procedure stays null for a TI entry and symbol stays empty for a native one.
        struct ProcessProc
        {
            std::string kind;                       // "native" or "TI"
            const void* procedure = nullptr;
            std::string symbol;                     // TI: the process procedure's symbol
            std::map<int32_t, int32_t> properties;  // snapshot of the map given with it
            // Zero until an id is assigned; an entry still at 0 has not been given one.
            AAX_CSelector id = 0;
        };
        // Vectors, so registration order and repeated field indices are both kept.
        std::vector<Field> fields;
        std::vector<ProcessProc> processProcs;
    private:
        HostSession& mSession;
    };

    //==============================================================================
    class FakeEffectDescriptor : public AAX_IACFEffectDescriptor_V2, public HostObject
    {
    public:
        // Collects what the module declares about one effect, as plain public data.
        explicit FakeEffectDescriptor (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE AddComponent (IACFUnknown* iComponentDescriptor) override;
        AAX_Result ACFMETHODCALLTYPE AddName (const char* iPlugInName) override;
        AAX_Result ACFMETHODCALLTYPE AddCategory (uint32_t iCategory) override;
        AAX_Result ACFMETHODCALLTYPE AddCategoryBypassParameter (uint32_t iCategory, AAX_CParamID iParamID) override;
        AAX_Result ACFMETHODCALLTYPE AddProcPtr (void* iProcPtr, AAX_CProcPtrID iProcID) override;
        AAX_Result ACFMETHODCALLTYPE SetProperties (IACFUnknown* iProperties) override;
        AAX_Result ACFMETHODCALLTYPE AddResourceInfo (AAX_EResourceType iResourceType, const char* iInfo) override;
        AAX_Result ACFMETHODCALLTYPE AddMeterDescription (AAX_CTypeID iMeterID, const char* iMeterName, IACFUnknown* iProperties) override;
        AAX_Result ACFMETHODCALLTYPE AddControlMIDINode (AAX_CTypeID iNodeID, AAX_EMIDINodeType iNodeType, const char iNodeName[], uint32_t iChannelMask) override;

        // A vector, so a repeated AddName keeps every name in call order.
        std::vector<std::string> names;
        // Zero means no category.
        uint32_t categories = 0;
        // Keyed by std::string, so two AAX_CProcPtrID pointers with equal text land on one entry,
        // and a repeated ID holds one pointer.
        std::map<std::string, void*> procPtrs;
        // Non-owning pointers to component descriptors; the objects live elsewhere, for example in
        // the session's mCreated, and must outlive this list.
        std::vector<FakeComponentDescriptor*> components;
        std::vector<std::string> resources;
        std::vector<std::string> meters;
    private:
        HostSession& mSession;
    };

    //==============================================================================
    class FakePluginDefinition : public IACFPluginDefinition, public HostObject
    {
    public:
        // Takes no session, unlike most fakes, so HostSession::Create cannot build it.
        FakePluginDefinition();
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
    };

    class FakeCollection : public AAX_IACFCollection, public HostObject
    {
    public:
        explicit FakeCollection (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE HostReserved3() override { return AAX_Result (-20009); }
        AAX_Result ACFMETHODCALLTYPE HostReserved4() override { return AAX_Result (-20009); }
        AAX_Result ACFMETHODCALLTYPE HostReserved5() override { return AAX_Result (-20009); }
        AAX_Result ACFMETHODCALLTYPE HostReserved6() override { return AAX_Result (-20009); }
        // Pairs are kept in a vector rather than a map, so effects stay in the order added and a
        // repeated effect ID keeps both entries.
        AAX_Result ACFMETHODCALLTYPE AddEffect (const char* iEffectID, IACFUnknown* iEffectDescriptor) override;
        AAX_Result ACFMETHODCALLTYPE SetManufacturerName (const char* iPackageName) override;
        AAX_Result ACFMETHODCALLTYPE AddPackageName (const char* iPackageName) override;
        AAX_Result ACFMETHODCALLTYPE SetPackageVersion (uint32_t iVersion) override;
        AAX_Result ACFMETHODCALLTYPE SetProperties (IACFUnknown* iProperties) override;

        std::vector<std::pair<std::string, FakeEffectDescriptor*>> effects;
        std::string manufacturerName;
        std::vector<std::string> packageNames;
        uint32_t packageVersion = 0;
        // Held by value, so it lives and dies with the collection and needs no separate
        // allocation.
        FakePluginDefinition pluginDefinition;
    private:
        HostSession& mSession;
    };

    //==============================================================================
    class FakeFeatureInfo : public AAX_IACFFeatureInfo, public HostObject
    {
    public:
        // Keeps a copy of the feature ID it answers for.
        FakeFeatureInfo (HostSession& session, const acfUID& featureID);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE SupportLevel (AAX_ESupportLevel* oSupportLevel) override;
        AAX_Result ACFMETHODCALLTYPE AcquireProperties (IACFUnknown** oProperties) override;
        acfUID featureID;
        // A property map owned by value, so it shares the feature info's lifetime.
        FakePropertyMap properties;
    private:
        HostSession& mSession;
    };

    // The object the module asks for feature property maps; AcquireFeatureProperties hands them
    // out through an IACFUnknown out-pointer.
    class FakeDescriptionHost : public AAX_IACFDescriptionHost, public HostObject
    {
    public:
        explicit FakeDescriptionHost (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE AcquireFeatureProperties (const acfUID& iFeatureID, IACFUnknown** oFeatureProperties) override;
    private:
        HostSession& mSession;
    };

    // Like FakePluginDefinition, it has no session and a parameterless constructor, so it cannot
    // go through HostSession::Create. The session holds one as mHostDefinition.
    class FakeDefinition : public IACFDefinition, public HostObject
    {
    public:
        FakeDefinition();
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
    };

    //==============================================================================
    class FakePageTable : public AAX_IACFPageTable_V2, public HostObject
    {
    public:
        // Holds page mappings and name variations as plain containers a test can read back
        // directly.
        explicit FakePageTable (HostSession& session, int hostReferences);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE Clear() override;
        AAX_Result ACFMETHODCALLTYPE Empty (AAX_CBoolean* oEmpty) override;
        AAX_Result ACFMETHODCALLTYPE GetNumPages (int32_t* oNumPages) override;
        AAX_Result ACFMETHODCALLTYPE InsertPage (int32_t iPage) override;
        AAX_Result ACFMETHODCALLTYPE RemovePage (int32_t iPage) override;
        AAX_Result ACFMETHODCALLTYPE GetNumMappedParameterIDs (int32_t iPage, int32_t* oNumParameterIDs) override;
        AAX_Result ACFMETHODCALLTYPE ClearMappedParameter (int32_t iPage, int32_t iIndex) override;
        AAX_Result ACFMETHODCALLTYPE GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString* oParameterID) override;
        AAX_Result ACFMETHODCALLTYPE MapParameterID (AAX_CParamID iParameterID, int32_t iPage, int32_t iIndex) override;
        AAX_Result ACFMETHODCALLTYPE GetNumParametersWithNameVariations (int32_t* oNumParameterIDs) override;
        AAX_Result ACFMETHODCALLTYPE GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString* oParameterID) override;
        AAX_Result ACFMETHODCALLTYPE GetNumNameVariationsForParameter (AAX_CPageTableParamID iParameterID, int32_t* oNumVariations) override;
        AAX_Result ACFMETHODCALLTYPE GetParameterNameVariationAtIndex (AAX_CPageTableParamID iParameterID, int32_t iIndex, AAX_IString* oNameVariation, int32_t* oLength) override;
        AAX_Result ACFMETHODCALLTYPE GetParameterNameVariationOfLength (AAX_CPageTableParamID iParameterID, int32_t iLength, AAX_IString* oNameVariation) override;
        AAX_Result ACFMETHODCALLTYPE ClearParameterNameVariations() override;
        AAX_Result ACFMETHODCALLTYPE ClearNameVariationsForParameter (AAX_CPageTableParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE SetParameterNameVariation (AAX_CPageTableParamID iParameterID, const AAX_IString& iNameVariation, int32_t iLength) override;

        // The outer index is the page and the inner index the slot on that page, matching the
        // (page, index) pairs of MapParameterID and GetMappedParameterID.
        std::vector<std::vector<std::string>> pages;
        // Keyed by parameter ID, then by length. Each parameter therefore holds at most one
        // variation per length, and iteration visits them from shortest to longest.
        std::map<std::string, std::map<int32_t, std::string>> nameVariations;
    private:
        HostSession& mSession;
    };

    //==============================================================================
    /** The controller of one effect instance, with its page-table controller. */
    class FakeController : public AAX_IACFController_V3, public AAX_IACFPageTableController_V2, public HostObject
    {
    public:
        // A single object serves both interfaces, so casts through either base reach the same
        // state and the same calls log.
        explicit FakeController (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE GetEffectID (AAX_IString* oEffectID) override;
        AAX_Result ACFMETHODCALLTYPE GetSampleRate (AAX_CSampleRate* oSampleRate) override;
        AAX_Result ACFMETHODCALLTYPE GetInputStemFormat (AAX_EStemFormat* oStemFormat) override;
        AAX_Result ACFMETHODCALLTYPE GetOutputStemFormat (AAX_EStemFormat* oStemFormat) override;
        AAX_Result ACFMETHODCALLTYPE GetSignalLatency (int32_t* oSamples) override;
        AAX_Result ACFMETHODCALLTYPE GetCycleCount (AAX_EProperty iWhichCycleCount, AAX_CPropertyValue* oNumCycles) override;
        AAX_Result ACFMETHODCALLTYPE GetTODLocation (AAX_CTimeOfDay* oTODLocation) override;
        AAX_Result ACFMETHODCALLTYPE SetSignalLatency (int32_t iNumSamples) override;
        AAX_Result ACFMETHODCALLTYPE SetCycleCount (AAX_EProperty* iWhichCycleCounts, AAX_CPropertyValue* iValues, int32_t iNumValues) override;
        AAX_Result ACFMETHODCALLTYPE PostPacket (AAX_CFieldIndex iFieldIndex, const void* iPayload, uint32_t iPayloadSize) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentMeterValue (AAX_CTypeID iMeterID, float* oMeterValue) override;
        AAX_Result ACFMETHODCALLTYPE GetMeterPeakValue (AAX_CTypeID iMeterID, float* oMeterPeakValue) override;
        AAX_Result ACFMETHODCALLTYPE ClearMeterPeakValue (AAX_CTypeID iMeterID) override;
        AAX_Result ACFMETHODCALLTYPE GetMeterClipped (AAX_CTypeID iMeterID, AAX_CBoolean* oClipped) override;
        AAX_Result ACFMETHODCALLTYPE ClearMeterClipped (AAX_CTypeID iMeterID) override;
        AAX_Result ACFMETHODCALLTYPE GetMeterCount (uint32_t* oMeterCount) override;
        AAX_Result ACFMETHODCALLTYPE GetNextMIDIPacket (AAX_CFieldIndex* oPort, AAX_CMidiPacket* oPacket) override;
        AAX_Result ACFMETHODCALLTYPE SendNotification (AAX_CTypeID iNotificationType, const void* iNotificationData, uint32_t iNotificationDataSize) override;
        AAX_Result ACFMETHODCALLTYPE GetHybridSignalLatency (int32_t* oSamples) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentAutomationTimestamp (AAX_CTransportCounter* oTimestamp) override;
        AAX_Result ACFMETHODCALLTYPE GetHostName (AAX_IString* oHostName) override;
        AAX_Result ACFMETHODCALLTYPE GetPlugInTargetPlatform (AAX_CTargetPlatform* oTargetPlatform) override;
        AAX_Result ACFMETHODCALLTYPE GetIsAudioSuite (AAX_CBoolean* oIsAudioSuite) override;
        AAX_Result ACFMETHODCALLTYPE CopyTableForEffect (AAX_CPropertyValue iManufacturerID, AAX_CPropertyValue iProductID, AAX_CPropertyValue iPlugInID,
                                                         uint32_t iTableLayoutVersion, IACFUnknown* oTable) override;
        AAX_Result ACFMETHODCALLTYPE CopyTableOfLayoutForEffect (const char* iEffectID, const char* iLayoutName, uint32_t iTableLayoutVersion, IACFUnknown* oTable) override;
        AAX_Result ACFMETHODCALLTYPE CopyTableForEffectFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding, AAX_CPropertyValue iManufacturerID,
                                                                 AAX_CPropertyValue iProductID, AAX_CPropertyValue iPlugInID, uint32_t iTableLayoutVersion, IACFUnknown* oTable) override;
        AAX_Result ACFMETHODCALLTYPE CopyTableOfLayoutFromFile (const char* iPageTableFilePath, AAX_ETextEncoding iFilePathEncoding, const char* iLayoutName,
                                                                uint32_t iTableLayoutVersion, IACFUnknown* oTable) override;

        /** Every call the controller received, as "Name(args)", in order. */
        std::vector<std::string> calls;
        // The payload is kept as its own vector of bytes, so a packet stays intact after the
        // module reuses its buffer.
        struct Packet { AAX_CFieldIndex field; std::vector<uint8_t> bytes; };
        std::vector<Packet> packets;
        // Controller answers a test can set beforehand: 48 kHz stereo in and out, no latency, not
        // AudioSuite.
        AAX_CSampleRate sampleRate = 48000.0;
        AAX_EStemFormat inputStemFormat = AAX_eStemFormat_Stereo;
        AAX_EStemFormat outputStemFormat = AAX_eStemFormat_Stereo;
        int32_t latency = 0;
        AAX_CBoolean isAudioSuite = 0;
        // Starts at 0; a test may set another value for the page-table copy calls.
        AAX_Result tableCopyResult = 0;
    private:
        // Takes the string by value, so callers can build it with a temporary and it is moved in.
        void Record (std::string call);
        HostSession& mSession;
        // The controller's own mutex, separate from the session's mLock, so access to its recorded
        // state does not contend with the session's records.
        std::mutex mLock;
    };

    // Logs the module's parameter registration, value posts and touch requests in order, without
    // keeping any parameter state.
    class FakeAutomationDelegate : public AAX_IACFAutomationDelegate, public HostObject
    {
    public:
        explicit FakeAutomationDelegate (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE RegisterParameter (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE UnregisterParameter (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE PostSetValueRequest (AAX_CParamID iParameterID, double iNormalizedValue) override;
        AAX_Result ACFMETHODCALLTYPE PostCurrentValue (AAX_CParamID iParameterID, double iNormalizedValue) override;
        AAX_Result ACFMETHODCALLTYPE PostTouchRequest (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE PostReleaseRequest (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* oTouched) override;
        /** Every call, as "Name(id[,value])", in order. */
        std::vector<std::string> calls;
    private:
        // Same pattern as FakeController: a by-value string and the object's own mutex.
        void Record (std::string call);
        HostSession& mSession;
        std::mutex mLock;
    };

    // Reports a transport state that a test sets through the public fields below.
    class FakeTransport : public AAX_IACFTransport_V3, public HostObject
    {
    public:
        explicit FakeTransport (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE GetCurrentTempo (double* oTempo) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentMeter (int32_t* oMeterNumerator, int32_t* oMeterDenominator) override;
        AAX_Result ACFMETHODCALLTYPE IsTransportPlaying (bool* oIsPlaying) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentTickPosition (int64_t* oTickPosition) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentLoopPosition (bool* oLooping, int64_t* oLoopStartTick, int64_t* oLoopEndTick) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentNativeSampleLocation (int64_t* oSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetCustomTickPosition (int64_t* oTickPosition, int64_t iSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetBarBeatPosition (int32_t* oBars, int32_t* oBeats, int64_t* oDisplayTicks, int64_t iSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetTicksPerQuarter (uint32_t* oTicks) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentTicksPerBeat (uint32_t* oTicks) override;
        AAX_Result ACFMETHODCALLTYPE GetTimelineSelectionStartPosition (int64_t* oSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetTimeCodeInfo (AAX_EFrameRate* oFrameRate, int32_t* oOffset) override;
        AAX_Result ACFMETHODCALLTYPE GetFeetFramesInfo (AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) override;
        AAX_Result ACFMETHODCALLTYPE IsMetronomeEnabled (int32_t* oIsEnabled) override;
        AAX_Result ACFMETHODCALLTYPE GetHDTimeCodeInfo (AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) override;

        // The defaults describe a stopped transport at 120 beats per minute in 4/4, at tick and
        // sample 0, not looping, with 25-frame time code and no offsets.
        double tempo = 120.0;
        int32_t numerator = 4, denominator = 4;
        bool playing = false;
        int64_t tickPosition = 0;
        int64_t sampleLocation = 0;
        bool looping = false;
        int64_t loopStart = 0, loopEnd = 0;
        AAX_EFrameRate frameRate = AAX_eFrameRate_25Frame;
        int32_t timeCodeOffset = 0;
        int64_t hdTimeCodeOffset = 0;
    private:
        HostSession& mSession;
    };

    // Stands in for the window the module's view is placed in.
    class FakeViewContainer : public AAX_IACFViewContainer_V2, public HostObject
    {
    public:
        explicit FakeViewContainer (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        int32_t ACFMETHODCALLTYPE GetType() override;
        void* ACFMETHODCALLTYPE GetPtr() override;
        AAX_Result ACFMETHODCALLTYPE GetModifiers (uint32_t* oModifiers) override;
        AAX_Result ACFMETHODCALLTYPE SetViewSize (const AAX_Point& iSize) override;
        AAX_Result ACFMETHODCALLTYPE HandleParameterMouseDown (AAX_CParamID iParamID, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleParameterMouseDrag (AAX_CParamID iParamID, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleParameterMouseUp (AAX_CParamID iParamID, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseDown (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseDrag (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseUp (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;

        int32_t type = 3; // a window handle
        // Null by default, so a test that needs a real native view must set it.
        void* nativeView = nullptr;
        uint32_t modifiers = 0;
        // A vector, so every SetViewSize request is kept in order.
        std::vector<AAX_Point> sizeRequests;
        std::vector<std::string> calls;
    private:
        HostSession& mSession;
    };

    // Answers the module's host-processor callbacks and logs them.
    class FakeHostProcessorDelegate : public AAX_IACFHostProcessorDelegate_V3, public HostObject
    {
    public:
        explicit FakeHostProcessorDelegate (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE GetAudio (const float* const iAudioIns[], int32_t iAudioInCount, int64_t iLocation, int32_t* ioNumSamples) override;
        int32_t ACFMETHODCALLTYPE GetSideChainInputNum() override;
        AAX_Result ACFMETHODCALLTYPE ForceAnalyze() override;
        AAX_Result ACFMETHODCALLTYPE ForceProcess() override;
        std::vector<std::string> calls;
        // The default answer is 2.
        int32_t sideChainInput = 2;
    private:
        HostSession& mSession;
    };

    // Logs direct port reads and writes made by the module.
    class FakePrivateDataAccess : public AAX_IACFPrivateDataAccess, public HostObject
    {
    public:
        explicit FakePrivateDataAccess (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE ReadPortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, void* oBuffer) override;
        AAX_Result ACFMETHODCALLTYPE WritePortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, const void* iBuffer) override;
        std::vector<std::string> calls;
    private:
        HostSession& mSession;
    };

    //==============================================================================
    class FakeComponentFactory : public IACFComponentFactory, public HostObject
    {
    public:
        // The factory the module uses to create host objects; what it hands out depends on
        // config.factory.
        explicit FakeComponentFactory (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        acfResult ACFMETHODCALLTYPE CreateInstance (const acfCLSID& clsid, IACFUnknown* pUnkOuter, const acfIID& iid, void** ppOut) override;
    private:
        HostSession& mSession;
    };

    /** The unknown the host gives the module: at start-up and registration (with the factory and the
        description host), and at an instance's initialisation (with the run-time interfaces). */
    class FakeHostUnknown : public IACFUnknown, public HostObject
    {
    public:
        // Declared a friend of HostSession, so it can reach the session's private members.
        explicit FakeHostUnknown (HostSession& session);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
    private:
        HostSession& mSession;
    };

    //==============================================================================
    /** One host: its configuration, its objects and what the module told it. */
    class HostSession
    {
    public:
        // Takes the configuration by value; a default-constructed HostConfig offers every
        // interface at the versions the fakes implement.
        explicit HostSession (HostConfig config = {});
        // Members are destroyed in reverse declaration order. The fixed fakes go first, then
        // mCreated, the records and the mutex, so factory-created objects outlive the fixed ones.
        ~HostSession();

        // Declared before every private member, so it is initialised before the fixed fakes are
        // built and their constructors can read it. It is public, so a test may change it between
        // calls.
        HostConfig config;

        // Returns the member's address, so the pointer is valid only as long as the session
        // exists.
        IACFUnknown* HostUnknown() noexcept { return &mHostUnknown; }
        FakeComponentFactory& Factory() noexcept { return mFactory; }
        FakeDescriptionHost& DescriptionHost() noexcept { return mDescriptionHost; }
        FakeController& Controller() noexcept { return mController; }
        FakeAutomationDelegate& AutomationDelegate() noexcept { return mAutomationDelegate; }
        FakeTransport& Transport() noexcept { return mTransport; }
        FakeViewContainer& ViewContainer() noexcept { return mViewContainer; }
        FakeHostProcessorDelegate& HostProcessorDelegate() noexcept { return mHostProcessorDelegate; }
        FakePrivateDataAccess& PrivateDataAccess() noexcept { return mPrivateDataAccess; }
        // Exposed for tests as a template page table, separate from any table the module creates
        // through the factory.
        FakePageTable& PageTableTemplate() noexcept { return mPageTableTemplate; }

        /** Objects the module created through the factory, in creation order. */
        template <class T>
        std::vector<T*> Created() const
        {
            // Non-owning pointers; mCreated keeps ownership. For example, after the module creates
            // two FakePropertyMap objects and one FakeComponentDescriptor,
            // Created<FakePropertyMap>() returns the two maps in creation order.
            std::vector<T*> found;
            // Walks mCreated without taking mLock, unlike Create.
            for (auto& object : mCreated)
                if (auto* typed = dynamic_cast<T*> (object.get()))
                    found.push_back (typed);
            // A dynamic_cast match also accepts subclasses of T, and the result is empty when none
            // match.
            return found;
        }

        /** The host object behind an interface pointer the module handed back, or null. */
        HostObject* Find (IACFUnknown* unknown) const;

        /** Every object that the module still holds references to (or released too often), as
            "kind: n"; empty when the books balance. */
        std::vector<std::string> OutstandingReferences() const;

        // Returns copies of the records, which suits the const signatures and the mutable mLock.
        std::vector<TraceRecord> Traces() const;
        std::vector<AssertionRecord> Assertions() const;
        // Only the trace and assertion records are in question here; the objects in mCreated are
        // not touched by it.
        void ClearRecords();

        // Recorders used by the host objects.
        void RecordTrace (int32_t priority, const char* text);
        // Keeps one entry per call, in call order, in mAssertions.
        void RecordAssertion (const char* file, int32_t line, const char* text, int32_t flags);
        // Passes *this as the first constructor argument, so T must take HostSession& first. Any
        // further arguments, such as FakePropertyMap's int, follow it.
        template <class T, class... Args>
        T& Create (Args&&... args)
        {
            // Built before the lock is taken, so a constructor that locks the session again does
            // not deadlock.
            auto object = std::make_unique<T> (*this, std::forward<Args> (args)...);
            // The reference stays valid after push_back reallocates the vector, because the object
            // lives on the heap behind its unique_ptr.
            T& ref = *object;
            // Guards only the insertion into mCreated.
            std::lock_guard<std::mutex> lock (mLock);
            mCreated.push_back (std::move (object));
            return ref;
        }

    private:
        // Mutable so that const readers such as Traces() and Assertions() can lock it.
        mutable std::mutex mLock;
        std::vector<TraceRecord> mTraces;
        std::vector<AssertionRecord> mAssertions;
        // Owns every factory-created object through HostObject pointers, so Created<T>() needs
        // dynamic_cast to recover the type.
        std::vector<std::unique_ptr<HostObject>> mCreated;

        // The fixed fakes are constructed in this order and each receives *this while the session
        // is still being built. The members they need, config, mLock and the record vectors, are
        // declared earlier and therefore already initialised.
        FakeHostUnknown mHostUnknown;
        FakeComponentFactory mFactory;
        FakeDescriptionHost mDescriptionHost;
        // Has no public accessor; it is reachable only through HostSession's members and its
        // friend FakeHostUnknown.
        FakeDefinition mHostDefinition;
        FakeController mController;
        FakeAutomationDelegate mAutomationDelegate;
        FakeTransport mTransport;
        FakeViewContainer mViewContainer;
        FakeHostProcessorDelegate mHostProcessorDelegate;
        FakePrivateDataAccess mPrivateDataAccess;
        // Declared last, so it is destroyed first among the fixed fakes.
        FakePageTable mPageTableTemplate;

        // Lets the host unknown's QueryInterface hand out the session's private members, such as
        // mHostDefinition.
        friend class FakeHostUnknown;
    };
}
