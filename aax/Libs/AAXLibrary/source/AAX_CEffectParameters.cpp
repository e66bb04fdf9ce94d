/*
 * The host-facing parameter object of an effect. Initialize wraps the controller, automation
 * delegate and transport, gives the delegate to the parameter manager and the controller to the
 * packet dispatcher, calls EffectInit and then keeps the master bypass out of the state chunk.
 * Most host queries find a parameter by identifier through WithParameter and read or set one
 * property of it. Host updates mark the parameter dirty in the dispatcher, which
 * GenerateCoefficients flushes, and count plug-in changes. The single controls chunk is built,
 * restored and compared under mChunkLock by walking all parameters; each value is typed by the
 * first typed getter that succeeds.
 */
#include "AAX_CEffectParameters.h"

#include "AAX_Assert.h"
#include "AAX_Exception.h"
#include "AAX_NumericCast.h"
#include "AAX_UIDs.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace
{
    // This path is passed to AAX_ASSERT_IN so that assertions from this file name it.
    constexpr const char* kSourcePath = "aax/Libs/AAXLibrary/source/AAX_CEffectParameters.cpp";

    using AAX::Guarded;

    /** Runs a host-facing operation on the parameter with this identifier, guarded: no such parameter
        gives AAX_ERROR_INVALID_PARAMETER_ID; otherwise the operation's own result, or AAX_SUCCESS when
        it answers nothing. */
    template <typename Operation>
    AAX_Result WithParameter (const AAX_CParameterManager& parameters, AAX_CParamID identifier, Operation&& operation) noexcept
    {
        return Guarded ([&]
        {
            auto* parameter = parameters.GetParameter (identifier);

            if (parameter == nullptr)
                return (AAX_Result) AAX_ERROR_INVALID_PARAMETER_ID;

            // The branch is chosen at compile time. A lambda that returns nothing counts as
            // success, and a returned value passes through cast to AAX_Result, e.g. the overflow
            // error from GetParameterNumberOfSteps reaches the host unchanged.
            if constexpr (std::is_void_v<decltype (operation (*parameter))>)
            {
                operation (*parameter);
                return (AAX_Result) AAX_SUCCESS;
            }
            else
            {
                return (AAX_Result) operation (*parameter);
            }
        });
    }

    // Keeps relative edits inside the normalized range: 0.8 plus 0.5 gives 1.0, and 0.2 minus 0.5
    // gives 0.0. A NaN fails both comparisons and is returned unchanged.
    double ClampUnit (double value)
    {
        return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    }

    /** The type of a parameter's chunk entry: that of the first of its typed queries that succeeds,
        asked in this order. */
    enum class ValueKind { None, Float, Int32, Bool, Double, Text };

    /** A parameter's current value, as its first succeeding typed query gave it. */
    struct CurrentValue
    {
        // None means no typed query answered, and all chunk code then skips the parameter.
        ValueKind kind = ValueKind::None;
        float floatValue = 0;
        int32_t intValue = 0;
        bool boolValue = false;
        double doubleValue = 0;
        AAX_CString text;
    };

    // The order matters: a parameter that answers as a float never reaches the double query, so it
    // is saved as a double entry and restored through SetValueWithFloat.
    CurrentValue ReadCurrentValue (const AAX_IParameter& parameter)
    {
        CurrentValue value;

        if (parameter.GetValueAsFloat (&value.floatValue))
            value.kind = ValueKind::Float;
        else if (parameter.GetValueAsInt32 (&value.intValue))
            value.kind = ValueKind::Int32;
        else if (parameter.GetValueAsBool (&value.boolValue))
            value.kind = ValueKind::Bool;
        else if (parameter.GetValueAsDouble (&value.doubleValue))
            value.kind = ValueKind::Double;
        else if (parameter.GetValueAsString (&value.text))
            value.kind = ValueKind::Text;

        return value;
    }

    /** One value taken from a chunk, waiting to be handed to its parameter. */
    struct PendingRestore
    {
        // This pointer is not owned; it points into the parameter manager and stays usable only
        // while mChunkLock keeps TearDown out.
        AAX_IParameter* parameter;
        ValueKind kind;
        // number carries Float and Double values, integer carries Int32 and Bool values, and text
        // carries Text; the fields a kind does not use stay zero or empty.
        double number;
        int32_t integer;
        AAX_CString text;
    };
}

//==============================================================================
AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters()
{
    // The host may release the object without uninitialising it: the parameters still unregister
    // through the automation delegate, and then the wrappers go.
    try
    {
        // Nothing TearDown throws may leave the destructor, so it is swallowed here.
        TearDown();
    }
    catch (...)
    {
    }
}

acfResult AAX_CEffectParameters::InternalQueryInterface (const acfIID& iid, void** ppOut)
{
    // All four interface versions are answered with the V4 interface of this object.
    if (iid == IID_IAAXEffectParametersV1 || iid == IID_IAAXEffectParametersV2
        || iid == IID_IAAXEffectParametersV3 || iid == IID_IAAXEffectParametersV4)
        return ACFAnswerOwnInterface<AAX_IACFEffectParameters_V4> (this, ppOut);

    return CACFUnknown::InternalQueryInterface (iid, ppOut);
}

// The order matters. The parameters are removed while the automation delegate is still set, so
// they can unregister through it; only then is the delegate detached and deleted. The dispatcher
// is reset before the controller it was given is deleted.
void AAX_CEffectParameters::TearDown()
{
    // Not while a chunk is restored: the restore holds the parameters it sets.
    std::lock_guard<std::recursive_mutex> lock (mChunkLock);

    mParameterManager.RemoveAllParameters();
    mParameterManager.SetAutomationDelegate (nullptr);
    mPacketDispatcher.Reset();

    delete mController;
    mController = nullptr;
    delete mAutomationDelegate;
    mAutomationDelegate = nullptr;
    delete mTransport;
    mTransport = nullptr;
}

// A null identifier is never excluded.
bool AAX_CEffectParameters::IsExcluded (const char* identifier) const
{
    return identifier != nullptr && mExcludedIDs.count (identifier) != 0;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::Initialize (IACFUnknown* iController)
{
    return Guarded ([&]
    {
        // The parameters are made here; a chunk restored meanwhile waits for all of them.
        std::lock_guard<std::recursive_mutex> lock (mChunkLock);

        // A second Initialize without Uninitialize must not leave the first one's parameters and
        // wrappers behind.
        if (mController != nullptr || mAutomationDelegate != nullptr || mTransport != nullptr
            || mParameterManager.NumParameters() > 0)
        {
            const AAX_Result result = Uninitialize();

            if (result != AAX_SUCCESS)
                return result;
        }

        mController = new AAX_VController (iController);
        mAutomationDelegate = new AAX_VAutomationDelegate (iController);
        mTransport = new AAX_VTransport (iController);

        // The delegate and dispatcher are in place before EffectInit runs, since that is where the
        // parameters are made.
        mParameterManager.SetAutomationDelegate (mAutomationDelegate);
        mPacketDispatcher.Initialize (mController, this);

        // If EffectInit fails, its result is returned with the wrappers left in place; a later
        // Initialize or Uninitialize tears them down.
        const AAX_Result result = EffectInit();

        if (result != AAX_SUCCESS)
            return result;

        // The bypass identifier is only known once EffectInit has added the parameters, so the
        // exclusion has to come after it.
        AAX_CString bypassID;
        GetMasterBypassParameter (&bypassID);
        ExcludeFromChunk (bypassID.Get());

        const int32_t count = mParameterManager.NumParameters();

        if (count > 0)
        {
            // Every excluded identifier is subtracted, whether or not a parameter has it; the
            // assertion catches a negative result. For example, 12 parameters with the bypass
            // excluded give 11. With no parameters, the field is not set here.
            mNumChunkedParameters = count - (int32_t) mExcludedIDs.size();
            AAX_ASSERT_IN (kSourcePath, mNumChunkedParameters >= 0);
        }

        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    return Guarded ([&]
    {
        TearDown();
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize)
{
    return Guarded ([&]
    {
        // Data shorter than an int32, or a missing preview parameter, is ignored and the call
        // still succeeds.
        if (inNotificationType == cPreviewNotificationID
            && inNotificationData != nullptr && inNotificationDataSize >= sizeof (int32_t))
        {
            if (auto* parameter = mParameterManager.GetParameter (cPreviewParameterID))
            {
                int32_t state = 0;
                // memcpy reads the state without assuming the host's data pointer is aligned for
                // int32_t.
                std::memcpy (&state, inNotificationData, sizeof (state));
                parameter->SetValueWithBool (state != 0);
            }
        }

        return (AAX_Result) AAX_SUCCESS;
    });
}

//==============================================================================
AAX_Result AAX_CEffectParameters::GetNumberOfParameters (int32_t* oNumControls) const
{
    return Guarded ([&]
    {
        *oNumControls = mParameterManager.NumParameters();
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter (AAX_IString* oIDString) const
{
    return Guarded ([&]
    {
        // cDefaultMasterBypassID is answered only if a parameter with that identifier exists;
        // otherwise the string is set empty.
        oIDString->Set (mParameterManager.GetParameter (cDefaultMasterBypassID) != nullptr ? cDefaultMasterBypassID : "");
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable (AAX_CParamID iParameterID, AAX_CBoolean* oAutomatable) const
{
    *oAutomatable = 0;

    // *oAutomatable is cleared before the lookup, so an unknown identifier leaves 0 behind along
    // with the error.
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter)
    {
        *oAutomatable = parameter.Automatable() ? 1 : 0;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps (AAX_CParamID iParameterID, int32_t* oNumSteps) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter)
    {
        const uint32_t steps = parameter.GetNumberOfSteps();

        // The parameter counts its steps as uint32_t, so a count above INT32_MAX, such as
        // 3000000000, gives an overflow error and leaves *oNumSteps unwritten.
        if (steps > (uint32_t) std::numeric_limits<int32_t>::max())
            return (AAX_Result) AAX_ERROR_SIGNED_INT_OVERFLOW;

        *oNumSteps = (int32_t) steps;
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterName (AAX_CParamID iParameterID, AAX_IString* oName) const
{
    return Guarded ([&]
    {
        const auto* parameter = mParameterManager.GetParameter (iParameterID);
        // An unknown identifier gives an empty name and still returns success.
        oName->Set (parameter != nullptr ? parameter->Name().Get() : "");
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterNameOfLength (AAX_CParamID iParameterID, AAX_IString* oName, int32_t iNameLength) const
{
    return Guarded ([&]
    {
        // This is the only method here that checks its output pointer before use.
        if (oName == nullptr)
            return (AAX_Result) AAX_ERROR_INVALID_STRING_CONVERSION;

        const auto* parameter = mParameterManager.GetParameter (iParameterID);

        if (parameter == nullptr)
        {
            oName->Set ("");
            return (AAX_Result) AAX_SUCCESS;
        }

        const AAX_CString& name = parameter->ShortenedName (iNameLength);
        // At most 255 bytes of the shortened name are looked at when splitting it into lines.
        const std::string text (name.Get(), std::min<size_t> (name.Length(), 255));

        // Candidates are the lines of the name; the longest one that fits wins.
        std::vector<std::string> candidates;
        size_t start = 0;

        while (start <= text.size())
        {
            // The name is split at CR and LF and empty pieces are dropped, so "Gain\r\nGn" gives
            // the candidates Gain and Gn.
            const size_t end = text.find_first_of ("\r\n", start);
            const size_t stop = end == std::string::npos ? text.size() : end;

            if (stop > start)
                candidates.push_back (text.substr (start, stop - start));

            if (end == std::string::npos)
                break;

            start = end + 1;
        }

        int64_t bestLength = -1;

        for (const auto& candidate : candidates)
        {
            // Only a strictly longer candidate that fits replaces the current choice, so among
            // equal lengths the first line wins; with iNameLength 3, Gain is too long and Gn is
            // answered.
            if ((int64_t) candidate.size() > bestLength && (int64_t) candidate.size() <= (int64_t) iNameLength)
            {
                oName->Set (candidate.c_str());
                bestLength = (int64_t) candidate.size();
            }
        }

        // If no line fits, the name's first iNameLength bytes are used, e.g. Gain with length 2
        // gives Ga. A non-positive length, or a name with no non-empty line, gives an empty
        // string.
        if (bestLength < 0)
        {
            if (candidates.empty() || iNameLength <= 0)
                oName->Set ("");
            else
                oName->Set (std::string (name.Get(), std::min<size_t> (name.Length(), (size_t) iNameLength)).c_str());
        }

        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double* oValue) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter) { *oValue = parameter.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::SetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double iValue)
{
    return WithParameter (mParameterManager, iParameterID, [&] (AAX_IParameter& parameter) { parameter.SetNormalizedDefaultValue (iValue); });
}

AAX_Result AAX_CEffectParameters::GetParameterType (AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter) { *oParameterType = parameter.GetType(); });
}

AAX_Result AAX_CEffectParameters::GetParameterOrientation (AAX_CParamID iParameterID, AAX_EParameterOrientation* oParameterOrientation) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter) { *oParameterOrientation = parameter.GetOrientation(); });
}

AAX_Result AAX_CEffectParameters::GetParameter (AAX_CParamID iParameterID, AAX_IParameter** oParameter)
{
    return Guarded ([&]
    {
        *oParameter = mParameterManager.GetParameter (iParameterID);
        // *oParameter is written even when the lookup fails, so the caller sees null together with
        // the error.
        return *oParameter != nullptr ? (AAX_Result) AAX_SUCCESS : (AAX_Result) AAX_ERROR_INVALID_PARAMETER_ID;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterIndex (AAX_CParamID iParameterID, int32_t* oControlIndex) const
{
    return Guarded ([&]
    {
        *oControlIndex = mParameterManager.GetParameterIndex (iParameterID);
        // The manager's index lookup answers a negative index for an identifier it does not know.
        return *oControlIndex >= 0 ? (AAX_Result) AAX_SUCCESS : (AAX_Result) AAX_ERROR_INVALID_PARAMETER_ID;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex (int32_t iControlIndex, AAX_IString* oParameterIDString) const
{
    return Guarded ([&]
    {
        // This is the manager's index overload; an index with no parameter gives an empty
        // identifier and an error.
        const auto* parameter = mParameterManager.GetParameter (iControlIndex);

        if (parameter == nullptr)
        {
            oParameterIDString->Set ("");
            return (AAX_Result) AAX_ERROR_INVALID_PARAMETER_ID;
        }

        oParameterIDString->Set (parameter->Identifier());
        return (AAX_Result) AAX_SUCCESS;
    });
}

// The output is zeroed so the caller never reads garbage alongside AAX_ERROR_UNIMPLEMENTED.
AAX_Result AAX_CEffectParameters::GetParameterValueInfo (AAX_CParamID, int32_t, int32_t* oValue) const
{
    return Guarded ([&]
    {
        *oValue = 0;
        return (AAX_Result) AAX_ERROR_UNIMPLEMENTED;
    });
}

//==============================================================================
AAX_Result AAX_CEffectParameters::GetParameterValueFromString (AAX_CParamID iParameterID, double* oValue, const AAX_IString& iValueString) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter)
    {
        double value = 0.0;

        // The host's string is copied into an AAX_CString for parsing, and *oValue is written only
        // when parsing succeeds.
        if (! parameter.GetNormalizedValueFromString (AAX_CString (iValueString), &value))
            return (AAX_Result) AAX_ERROR_INVALID_STRING_CONVERSION;

        *oValue = value;
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue (AAX_CParamID iParameterID, double iValue, AAX_IString* oValueString, int32_t iMaxLength) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter)
    {
        AAX_CString text;

        // The output string is touched only when formatting succeeds.
        if (! parameter.GetStringFromNormalizedValue (iValue, iMaxLength, text))
            return (AAX_Result) AAX_ERROR_INVALID_STRING_CONVERSION;

        oValueString->Set (text.Get());
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetParameterValueString (AAX_CParamID iParameterID, AAX_IString* oValueString, int32_t iMaxLength) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter)
    {
        AAX_CString text;

        // A failed formatting is reported as an empty string with success, not as an error.
        if (! parameter.GetValueString (iMaxLength, &text))
            text.Clear();

        oValueString->Set (text.Get());
    });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue (AAX_CParamID iParameterID, double* oValuePtr) const
{
    return WithParameter (mParameterManager, iParameterID, [&] (const AAX_IParameter& parameter) { *oValuePtr = parameter.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue (AAX_CParamID iParameterID, double iValue)
{
    return WithParameter (mParameterManager, iParameterID, [&] (AAX_IParameter& parameter) { parameter.SetNormalizedValue (iValue); });
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue)
{
    return Guarded ([&]
    {
        // The offset is added to the current normalized value and clamped, so 0.9 plus 0.3 sets
        // 1.0; an unknown identifier stops at the read and returns its error.
        double current = 0.0;
        const AAX_Result result = GetParameterNormalizedValue (iParameterID, &current);

        if (result != AAX_SUCCESS)
            return result;

        return SetParameterNormalizedValue (iParameterID, ClampUnit (current + iValue));
    });
}

//==============================================================================
AAX_Result AAX_CEffectParameters::TouchParameter (AAX_CParamID iParameterID)
{
    return WithParameter (mParameterManager, iParameterID, [&] (AAX_IParameter& parameter) { parameter.Touch(); });
}

AAX_Result AAX_CEffectParameters::ReleaseParameter (AAX_CParamID iParameterID)
{
    return WithParameter (mParameterManager, iParameterID, [&] (AAX_IParameter& parameter) { parameter.Release(); });
}

AAX_Result AAX_CEffectParameters::UpdateParameterTouch (AAX_CParamID, AAX_CBoolean)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue (AAX_CParamID iParameterID, double iValue, AAX_EUpdateSource)
{
    return WithParameter (mParameterManager, iParameterID, [&] (AAX_IParameter& parameter)
    {
        // The previous value is read before the update so that the change count compares against
        // the old value.
        const double previous = parameter.GetNormalizedValue();
        parameter.UpdateNormalizedValue (iValue);
        // The parameter is marked dirty whether or not its value changed, and the result of that
        // is what the host gets.
        const AAX_Result result = mPacketDispatcher.SetDirty (iParameterID);

        if (! (iValue == previous))   // a NaN on either side counts as a change
            ++mNumPlugInChanges;

        return result;
    });
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue)
{
    return Guarded ([&]
    {
        double current = 0.0;
        const AAX_Result result = GetParameterNormalizedValue (iParameterID, &current);

        if (result != AAX_SUCCESS)
            return result;

        // This goes through UpdateParameterNormalizedValue, so a relative update also marks the
        // parameter dirty and counts as a change.
        return UpdateParameterNormalizedValue (iParameterID, ClampUnit (current + iValue), AAX_eUpdateSource_Unspecified);
    });
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    // The packet dispatcher here is the one UpdateParameterNormalizedValue marks dirty.
    return Guarded ([&] { return mPacketDispatcher.Dispatch(); });
}

AAX_Result AAX_CEffectParameters::ResetFieldData (AAX_CFieldIndex, void* oData, uint32_t inDataSize) const
{
    // The whole block is zeroed whatever the field index; a null or empty buffer is left alone.
    if (oData != nullptr && inDataSize > 0)
        std::memset (oData, 0, inDataSize);

    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::GetNumberOfChunks (int32_t* oNumChunks) const
{
    *oNumChunks = 1;
    // Only one chunk exists, the controls chunk at index 0.
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex (int32_t iIndex, AAX_CTypeID* oChunkID) const
{
    // Any index other than 0 clears the output ID and returns an error.
    if (iIndex != 0)
    {
        *oChunkID = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }

    *oChunkID = cControlsChunkID;
    return AAX_SUCCESS;
}

void AAX_CEffectParameters::FillChunkParser() const
{
    std::lock_guard<std::recursive_mutex> lock (mChunkLock);

    // mChunkData is rebuilt from scratch each time, so a size and the data that follows it both
    // reflect the values of their own moment.
    mChunkData.Reset();
    const int32_t count = mParameterManager.NumParameters();

    for (int32_t i = 0; i < count; ++i)
    {
        const AAX_IParameter* parameter = mParameterManager.GetParameter (i);
        AAX_ASSERT_IN (kSourcePath, NULL != parameter);

        if (parameter == nullptr || IsExcluded (parameter->Identifier()))
            continue;

        const char* identifier = parameter->Identifier();
        const CurrentValue value = ReadCurrentValue (*parameter);

        switch (value.kind)
        {
            // Float values are widened into double entries and bools are stored as Int32 0 or 1;
            // SetChunk and CompareActiveChunk read them back the same way.
            case ValueKind::Float:  mChunkData.AddDouble (identifier, (double) value.floatValue); break;
            case ValueKind::Int32:  mChunkData.AddInt32 (identifier, value.intValue); break;
            case ValueKind::Bool:   mChunkData.AddInt32 (identifier, value.boolValue ? 1 : 0); break;
            case ValueKind::Double: mChunkData.AddDouble (identifier, value.doubleValue); break;
            case ValueKind::Text:   mChunkData.AddString (identifier, value.text); break;
            case ValueKind::None:   break;
        }
    }
}

void AAX_CEffectParameters::ExcludeFromChunk (const char* identifier)
{
    // A null identifier is ignored.
    if (identifier != nullptr)
        mExcludedIDs.insert (identifier);
}

AAX_Result AAX_CEffectParameters::GetChunkSize (AAX_CTypeID iChunkID, uint32_t* oSize) const
{
    return Guarded ([&]
    {
        if (iChunkID != cControlsChunkID)
        {
            *oSize = 0;
            return (AAX_Result) AAX_ERROR_INVALID_CHUNK_ID;
        }

        std::lock_guard<std::recursive_mutex> lock (mChunkLock);

        // The size comes from fresh values and is remembered for GetChunk.
        FillChunkParser();
        const int32_t size = mChunkData.ComputeChunkSize();
        mLastChunkSize = size;

        // A negative size is stored in mLastChunkSize as well, so any GetChunk that follows fails
        // until a later size request succeeds.
        if (size < 0)
            return (AAX_Result) AAX_ERROR_INCORRECT_CHUNK_SIZE;

        *oSize = (uint32_t) size;
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetChunk (AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) const
{
    return Guarded ([&]
    {
        if (iChunkID != cControlsChunkID)
            return (AAX_Result) AAX_ERROR_INVALID_CHUNK_ID;

        std::lock_guard<std::recursive_mutex> lock (mChunkLock);

        FillChunkParser();
        const int32_t size = mChunkData.ComputeChunkSize();

        // The host allocated the record after asking for the size; the values must not have changed
        // the size since.
        if (size != mLastChunkSize || mLastChunkSize <= 0)
            return (AAX_Result) AAX_ERROR_INCORRECT_CHUNK_SIZE;

        // The version the parser reports is written ahead of the payload.
        oChunk->fVersion = mChunkData.GetChunkVersion();
        // The name field is zeroed first and at most its size minus one bytes are copied, so it
        // always ends in a zero byte.
        std::memset (oChunk->fName, 0, sizeof (oChunk->fName));
        std::strncpy (oChunk->fName, cControlsChunkName, sizeof (oChunk->fName) - 1);

        // The payload is written by the parser from the values that FillChunkParser has just
        // collected.
        return mChunkData.GetChunkData (oChunk);
    });
}

AAX_Result AAX_CEffectParameters::SetChunk (AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk)
{
    return Guarded ([&]
    {
        if (iChunkID != cControlsChunkID)
            return (AAX_Result) AAX_ERROR_INVALID_CHUNK_ID;

        // Read and check everything first; only a chunk read whole with values every parameter can
        // take is applied. The lock is held to the end: the parameters set are the ones checked (no
        // Uninitialize or Initialize deletes them meanwhile), and a second restore waits for this one
        // instead of mixing its values into it. The host answers each set-value request with an
        // update, which takes no lock here, whether it comes at once or later.
        std::lock_guard<std::recursive_mutex> lock (mChunkLock);
        std::vector<PendingRestore> pending;
        {

            // A damaged chunk is refused before any parameter is read; any other parse result goes
            // on, and a missing entry simply leaves its parameter out of the pending list.
            if (mChunkData.ParseChunk (iChunk) == AAX_eChunkParseResult_Damaged)
                return (AAX_Result) AAX_ERROR_MALFORMED_CHUNK;

            const int32_t count = mParameterManager.NumParameters();

            for (int32_t i = 0; i < count; ++i)
            {
                AAX_IParameter* parameter = mParameterManager.GetParameter (i);

                if (parameter == nullptr || IsExcluded (parameter->Identifier()))
                    continue;

                const char* identifier = parameter->Identifier();
                // Which typed getter reads a parameter's entry depends on the parameter's current
                // kind, not on what the chunk holds.
                const ValueKind kind = ReadCurrentValue (*parameter).kind;
                int32_t entryInt = 0;
                double entryDouble = 0;
                AAX_CString entryText;

                switch (kind)
                {
                    case ValueKind::Float:
                    case ValueKind::Double:
                        if (mChunkData.GetDouble (identifier, &entryDouble))
                        {
                            // A float parameter takes what a float can hold, a double one any finite value.
                            if (! (kind == ValueKind::Float ? AAX_Numeric::FitsIn<float> (entryDouble) : std::isfinite (entryDouble)))
                                return (AAX_Result) AAX_ERROR_MALFORMED_CHUNK;

                            // Float and Double values share the double entry and the number field
                            // of the pending record.
                            pending.push_back ({ parameter, kind, entryDouble, 0, {} });
                        }
                        break;
                    case ValueKind::Int32:
                    case ValueKind::Bool:
                        if (mChunkData.GetInt32 (identifier, &entryInt))
                            pending.push_back ({ parameter, kind, 0.0, entryInt, {} });
                        break;
                    case ValueKind::Text:
                        if (mChunkData.GetString (identifier, &entryText))
                            pending.push_back ({ parameter, kind, 0.0, 0, entryText });
                        break;
                    case ValueKind::None:
                        break;
                }
            }
        }

        bool allTaken = true;

        // Every pending value is offered, even after an earlier one was refused.
        for (const auto& restore : pending)
        {
            bool taken = false;

            switch (restore.kind)
            {
                case ValueKind::Float:  taken = restore.parameter->SetValueWithFloat ((float) restore.number); break;
                case ValueKind::Int32:  taken = restore.parameter->SetValueWithInt32 (restore.integer); break;
                case ValueKind::Bool:   taken = restore.parameter->SetValueWithBool (restore.integer != 0); break;
                case ValueKind::Double: taken = restore.parameter->SetValueWithDouble (restore.number); break;
                case ValueKind::Text:   taken = restore.parameter->SetValueWithString (restore.text); break;
                case ValueKind::None:   break;
            }

            allTaken = allTaken && taken;
        }

        // The error is returned if any parameter refused its value, even though the others have
        // already taken theirs.
        return allTaken ? (AAX_Result) AAX_SUCCESS : (AAX_Result) AAX_ERROR_NULL_OBJECT;
    });
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk (const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) const
{
    return Guarded ([&]
    {
        // A chunk of any other ID is reported as equal, so only the controls chunk can ever count
        // as different.
        if (iChunkP->fChunkID != cControlsChunkID)
        {
            *oIsEqual = 1;
            return (AAX_Result) AAX_SUCCESS;
        }

        *oIsEqual = 0;
        std::lock_guard<std::recursive_mutex> lock (mChunkLock);

        // A chunk that cannot be read whole is not the current state, whatever parts of it say.
        if (mChunkData.ParseChunk (iChunkP) == AAX_eChunkParseResult_Damaged)
            return (AAX_Result) AAX_SUCCESS;

        const int32_t count = mParameterManager.NumParameters();

        for (int32_t i = 0; i < count; ++i)
        {
            const AAX_IParameter* parameter = mParameterManager.GetParameter (i);
            AAX_ASSERT_IN (kSourcePath, NULL != parameter);

            if (parameter == nullptr || IsExcluded (parameter->Identifier()))
                continue;

            const char* identifier = parameter->Identifier();
            const CurrentValue value = ReadCurrentValue (*parameter);
            int32_t entryInt = 0;
            double entryDouble = 0;
            AAX_CString entryText;
            bool same = true;

            switch (value.kind)
            {
                case ValueKind::Float:
                    // A float parameter compares its entry narrowed to float, so a value saved
                    // from that float reads back equal; an entry beyond float range counts as
                    // different.
                    same = mChunkData.GetDouble (identifier, &entryDouble) && AAX_Numeric::FitsIn<float> (entryDouble)
                        && (float) entryDouble == value.floatValue;
                    break;
                case ValueKind::Int32:
                    same = mChunkData.GetInt32 (identifier, &entryInt) && entryInt == value.intValue;
                    break;
                case ValueKind::Bool:
                    same = mChunkData.GetInt32 (identifier, &entryInt) && (entryInt != 0) == value.boolValue;
                    break;
                case ValueKind::Double:
                    // Double values are compared after both are saturated to float, so values
                    // closer than float precision count as equal; for example 1.0 and 1.0 + 1e-12
                    // both become 1.0f.
                    same = mChunkData.GetDouble (identifier, &entryDouble)
                        && AAX_Numeric::SaturatingCast<float> (entryDouble) == AAX_Numeric::SaturatingCast<float> (value.doubleValue);
                    break;
                case ValueKind::Text:
                    // Text compares length first and then bytes, so a name that differs only in
                    // length is never taken as equal.
                    same = mChunkData.GetString (identifier, &entryText) && value.text.Length() == entryText.Length()
                        && std::memcmp (value.text.Get(), entryText.Get(), value.text.Length()) == 0;
                    break;
                case ValueKind::None:
                    break;
            }

            // The first mismatch or missing entry ends the walk with *oIsEqual still 0. Entries
            // for parameters that no longer exist are never looked at.
            if (! same)
                return (AAX_Result) AAX_SUCCESS;
        }

        *oIsEqual = 1;
        return (AAX_Result) AAX_SUCCESS;
    });
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges (int32_t* oNumChanges) const
{
    // The count is read atomically once; a negative value leaves *oNumChanges unwritten.
    const int32_t changes = mNumPlugInChanges.load();

    if (changes >= 0)
        *oNumChanges = changes;

    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AAX_CEffectParameters::TimerWakeup()                                             { return AAX_SUCCESS; }
// No curve data is offered, so the host gets AAX_ERROR_UNIMPLEMENTED.
AAX_Result AAX_CEffectParameters::GetCurveData (AAX_CTypeID, const float*, uint32_t, float*) const { return AAX_ERROR_UNIMPLEMENTED; }

AAX_Result AAX_CEffectParameters::GetCustomData (AAX_CTypeID, uint32_t, void*, uint32_t* oDataWritten) const
{
    // No custom data is kept, so zero bytes written is reported whenever the host gives a counter.
    if (oDataWritten != nullptr)
        *oDataWritten = 0;

    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetCustomData (AAX_CTypeID, uint32_t, const void*)        { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::DoMIDITransfers()                                         { return AAX_SUCCESS; }
// Hybrid rendering is not offered by this object.
AAX_Result AAX_CEffectParameters::RenderAudio_Hybrid (AAX_SHybridRenderInfo*)               { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::UpdateMIDINodes (AAX_CFieldIndex, AAX_CMidiPacket&)       { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::UpdateControlMIDINodes (AAX_CTypeID, AAX_CMidiPacket&)    { return AAX_SUCCESS; }
AAX_Result AAX_CEffectParameters::GetCurveDataMeterIds (AAX_CTypeID, uint32_t*, uint32_t*) const { return AAX_ERROR_UNIMPLEMENTED; }
AAX_Result AAX_CEffectParameters::GetCurveDataDisplayRange (AAX_CTypeID, float*, float*, float*, float*) const { return AAX_ERROR_UNIMPLEMENTED; }

AAX_Result AAX_CEffectParameters::UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, IACFUnknown*, IACFUnknown* ioPageTableUnknown) const
{
    return Guarded ([&]
    {
        AAX_VPageTable pageTable (ioPageTableUnknown);

        // A page table without version 1 is left alone and the call still succeeds.
        if (! pageTable.HasVersion1())
            return (AAX_Result) AAX_SUCCESS;

        return UpdatePageTable (inTableType, inTablePageSize, pageTable);
    });
}

// This overload gets the wrapped table; here it answers AAX_ERROR_UNIMPLEMENTED, which is what the
// host gets for a version 1 table.
AAX_Result AAX_CEffectParameters::UpdatePageTable (uint32_t, int32_t, AAX_IPageTable&) const { return AAX_ERROR_UNIMPLEMENTED; }
// Initialize calls this after the wrappers exist; here it adds no parameters and succeeds.
AAX_Result AAX_CEffectParameters::EffectInit()                                              { return AAX_SUCCESS; }
