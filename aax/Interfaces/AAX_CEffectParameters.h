// AAX_CEffectParameters: the base class of the effect's data model, with generic behaviour for every
// effect-parameters operation built on the parameter registry, the chunk format and the packet
// dispatcher.
#pragma once

#include "AAX.h"
#include "AAX_CChunkDataParser.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterManager.h"
#include "AAX_CString.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_IPageTable.h"
#include "AAX_ITransport.h"
#include "CACFUnknown.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

/** Identifier of the host bypass parameter. */
inline constexpr AAX_CParamID cDefaultMasterBypassID = "MasterBypassID";

/** The library's own chunk: type 'elck', name "Complete Controls State". */
inline constexpr AAX_CTypeID cControlsChunkID = 0x656C636B;   // 'elck'
inline constexpr const char* cControlsChunkName = "Complete Controls State";

/** The notification that switches a preview parameter, and that parameter's identifier. */
inline constexpr AAX_CTypeID cPreviewNotificationID = 0x41535076;   // 'ASPv'
inline constexpr AAX_CParamID cPreviewParameterID = "PreviewID";

/** Base of an effect's data model. The host creates one object per effect instance and drives it
    through the effect-parameters interface; the derived class registers its parameters and packets
    in EffectInit and may replace any operation.

    Every host-facing operation catches what its body throws and answers
    AAX_ERROR_UNKNOWN_EXCEPTION. The chunk operations may come on any host thread: they share the
    chunk parser and the last computed size under one lock. The change count may be read on any
    thread. */
class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    /** Answers the four effect-parameters interface IDs with this object. */
    acfResult InternalQueryInterface (const acfIID& iid, void** ppOut) override;

    //==============================================================================
    // AAX_IACFEffectParameters
    /** Builds the controller, automation-delegate and transport wrappers over the host's unknown,
        calls EffectInit and keeps the bypass out of the chunk. A second Initialize first uninitialises. */
    AAX_Result Initialize (IACFUnknown* iController) override;
    /** Deletes every parameter (each unregisters from the host), forgets the registered packets and
        deletes the wrappers. */
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) override;

    AAX_Result GetNumberOfParameters (int32_t* oNumControls) const override;
    AAX_Result GetMasterBypassParameter (AAX_IString* oIDString) const override;
    AAX_Result GetParameterIsAutomatable (AAX_CParamID iParameterID, AAX_CBoolean* oAutomatable) const override;
    AAX_Result GetParameterNumberOfSteps (AAX_CParamID iParameterID, int32_t* oNumSteps) const override;
    AAX_Result GetParameterName (AAX_CParamID iParameterID, AAX_IString* oName) const override;
    AAX_Result GetParameterNameOfLength (AAX_CParamID iParameterID, AAX_IString* oName, int32_t iNameLength) const override;
    AAX_Result GetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double* oValue) const override;
    AAX_Result SetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result GetParameterType (AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const override;
    AAX_Result GetParameterOrientation (AAX_CParamID iParameterID, AAX_EParameterOrientation* oParameterOrientation) const override;
    AAX_Result GetParameter (AAX_CParamID iParameterID, AAX_IParameter** oParameter) override;
    AAX_Result GetParameterIndex (AAX_CParamID iParameterID, int32_t* oControlIndex) const override;
    AAX_Result GetParameterIDFromIndex (int32_t iControlIndex, AAX_IString* oParameterIDString) const override;
    AAX_Result GetParameterValueInfo (AAX_CParamID iParameterID, int32_t iSelector, int32_t* oValue) const override;

    AAX_Result GetParameterValueFromString (AAX_CParamID iParameterID, double* oValue, const AAX_IString& iValueString) const override;
    AAX_Result GetParameterStringFromValue (AAX_CParamID iParameterID, double iValue, AAX_IString* oValueString, int32_t iMaxLength) const override;
    AAX_Result GetParameterValueString (AAX_CParamID iParameterID, AAX_IString* oValueString, int32_t iMaxLength) const override;
    AAX_Result GetParameterNormalizedValue (AAX_CParamID iParameterID, double* oValuePtr) const override;
    AAX_Result SetParameterNormalizedValue (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result SetParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) override;

    AAX_Result TouchParameter (AAX_CParamID iParameterID) override;
    AAX_Result ReleaseParameter (AAX_CParamID iParameterID) override;
    AAX_Result UpdateParameterTouch (AAX_CParamID iParameterID, AAX_CBoolean iTouchState) override;
    /** The host's answer to a set-value request (or its automation): stores the value, marks the
        parameter's packets dirty and counts a change when the value differs. */
    AAX_Result UpdateParameterNormalizedValue (AAX_CParamID iParameterID, double iValue, AAX_EUpdateSource iSource) override;
    AAX_Result UpdateParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) override;
    /** Posts every dirty packet to the host. */
    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData (AAX_CFieldIndex inFieldIndex, void* oData, uint32_t inDataSize) const override;

    AAX_Result GetNumberOfChunks (int32_t* oNumChunks) const override;
    AAX_Result GetChunkIDFromIndex (int32_t iIndex, AAX_CTypeID* oChunkID) const override;
    AAX_Result GetChunkSize (AAX_CTypeID iChunkID, uint32_t* oSize) const override;
    AAX_Result GetChunk (AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) const override;
    /** Restores the 'elck' chunk. A chunk that cannot be read whole, or that holds a value no
        parameter can take (not a number, infinite, beyond float range), changes nothing and answers
        AAX_ERROR_MALFORMED_CHUNK; a chunk without data (no marker) changes nothing and answers 0.
        When the host does not take a restored value (no automation delegate, or a refused request),
        the answer is AAX_ERROR_NULL_OBJECT. */
    AAX_Result SetChunk (AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk) override;
    AAX_Result CompareActiveChunk (const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) const override;
    AAX_Result GetNumberOfChanges (int32_t* oNumChanges) const override;

    AAX_Result TimerWakeup() override;
    AAX_Result GetCurveData (AAX_CTypeID iCurveType, const float* iValues, uint32_t iNumValues, float* oValues) const override;
    AAX_Result GetCustomData (AAX_CTypeID iDataBlockID, uint32_t inDataSize, void* oData, uint32_t* oDataWritten) const override;
    AAX_Result SetCustomData (AAX_CTypeID iDataBlockID, uint32_t inDataSize, const void* iData) override;
    AAX_Result DoMIDITransfers() override;

    // AAX_IACFEffectParameters_V2
    AAX_Result RenderAudio_Hybrid (AAX_SHybridRenderInfo* ioRenderInfo) override;
    AAX_Result UpdateMIDINodes (AAX_CFieldIndex inFieldIndex, AAX_CMidiPacket& iPacket) override;
    AAX_Result UpdateControlMIDINodes (AAX_CTypeID nodeID, AAX_CMidiPacket& iPacket) override;

    // AAX_IACFEffectParameters_V3
    AAX_Result GetCurveDataMeterIds (AAX_CTypeID iCurveType, uint32_t* oXMeterId, uint32_t* oYMeterId) const override;
    AAX_Result GetCurveDataDisplayRange (AAX_CTypeID iCurveType, float* oXMin, float* oXMax, float* oYMin, float* oYMax) const override;

    // AAX_IACFEffectParameters_V4
    AAX_Result UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, IACFUnknown* iHostUnknown, IACFUnknown* ioPageTableUnknown) const override;

    //==============================================================================
    /** The page-table update for the derived class; the base has none. */
    virtual AAX_Result UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, AAX_IPageTable& ioPageTable) const;

    /** The hook in which the derived class registers its parameters and packets; called by
        Initialize. A non-zero answer ends Initialize with it. */
    virtual AAX_Result EffectInit();

    //==============================================================================
    /** The host wrappers, null before Initialize. */
    AAX_IController* Controller()              { return mController; }
    const AAX_IController* Controller() const  { return mController; }
    AAX_ITransport* Transport()                { return mTransport; }
    const AAX_ITransport* Transport() const    { return mTransport; }

    /** Rebuilds the chunk parser from the current values. */
    void FillChunkParser() const;
    /** Keeps the parameter with this identifier out of the 'elck' chunk (null adds nothing). */
    void ExcludeFromChunk (const char* identifier);

protected:
    /** Number of host updates that changed a value. */
    std::atomic<int32_t> mNumPlugInChanges { 0 };
    /** Data size computed by the last GetChunkSize for 'elck'. Guarded by mChunkLock. */
    mutable int32_t mLastChunkSize = 0;
    /** The chunk parser. Guarded by mChunkLock. */
    mutable AAX_CChunkDataParser mChunkData;
    int32_t mNumChunkedParameters = 0;
    AAX_CPacketDispatcher mPacketDispatcher;
    /** Owner of all parameters. */
    AAX_CParameterManager mParameterManager;
    std::set<std::string> mExcludedIDs;
    AAX_IController* mController = nullptr;
    AAX_ITransport* mTransport = nullptr;
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    /** Serialises the chunk operations, which may come on different host threads, with Initialize
        and Uninitialize, which make and delete the parameters a restore sets. */
    mutable std::recursive_mutex mChunkLock;

private:
    void TearDown();
    bool IsExcluded (const char* identifier) const;
};
