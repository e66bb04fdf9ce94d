// The parameter model: one host parameter with its value, default, steps, names, taper and display.
#pragma once

#include "AAX.h"
#include "AAX_Assert.h"
#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IDisplayDelegate.h"
#include "AAX_IParameter.h"
#include "AAX_ITaperDelegate.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <type_traits>

namespace AAX_ParameterDetail
{
    /** Copies identifier into a fixed array of eParemeterDefaultMaxIdentifierSize bytes, cutting
        (and reporting) an identifier that does not fit. A null identifier is stored as empty. */
    inline void StoreIdentifier (char (&target)[eParemeterDefaultMaxIdentifierSize], const char* identifier)
    {
        // A null identifier counts as zero bytes long, so strlen is never handed a null pointer.
        const size_t len = identifier != nullptr ? std::strlen (identifier) : 0;

        // One byte must stay free for the terminator, so an identifier of exactly
        // eParemeterDefaultMaxIdentifierSize bytes is already reported as too long.
        if (! (len < eParemeterDefaultMaxIdentifierSize))
            AAX_ReportAssertion ("aax/Interfaces/AAX_CParameter.h", __LINE__, "len < eParemeterDefaultMaxIdentifierSize");

        // With an array of N bytes, an identifier of N or more bytes keeps its first N-1 bytes; a
        // shorter one is kept whole.
        const size_t stored = len < eParemeterDefaultMaxIdentifierSize ? len : eParemeterDefaultMaxIdentifierSize - 1;

        if (stored > 0)
            std::memcpy (target, identifier, stored);

        // The terminator and every byte after it are zeroed, so the array never holds stale bytes
        // and the copy constructor can copy it whole.
        std::memset (target + stored, 0, eParemeterDefaultMaxIdentifierSize - stored);
    }

    // A compile-time test that lets the typed getters and setters answer false for every type but
    // T.
    template <typename T, typename Wanted>
    constexpr bool Holds = std::is_same_v<T, Wanted>;
}

/** A snapshot of one parameter value of type T (bool, int32_t, float or double). The value itself
    may be read and stored on different threads. */
template <typename T>
class AAX_CParameterValue : public AAX_IParameterValue
{
public:
    AAX_CParameterValue (AAX_CParamID identifier, T value) : mValue (value)
    {
        AAX_ParameterDetail::StoreIdentifier (mIdentifier, identifier);
    }

    // std::atomic cannot be copied, so the value is taken through an atomic load; the identifier,
    // already terminated and zero-padded, is copied as the whole array.
    AAX_CParameterValue (const AAX_CParameterValue& other) : mValue (other.Get())
    {
        std::memcpy (mIdentifier, other.mIdentifier, sizeof (mIdentifier));
    }

    AAX_CParameterValue& operator= (const AAX_CParameterValue&) = delete;

    // The copy is made through the copy constructor, so it carries a snapshot of the value as it
    // was when loaded.
    AAX_CParameterValue* Clone() const override { return new AAX_CParameterValue (*this); }
    AAX_CParamID Identifier() const override    { return mIdentifier; }

    // Only the getter whose type matches T writes the value and answers true; the others leave it
    // untouched.
    bool GetValueAsBool (bool* value) const override     { return Get (value); }
    bool GetValueAsInt32 (int32_t* value) const override { return Get (value); }
    bool GetValueAsFloat (float* value) const override   { return Get (value); }
    bool GetValueAsDouble (double* value) const override { return Get (value); }
    // A snapshot never answers as text.
    bool GetValueAsString (AAX_IString*) const override  { return false; }

    // Relaxed order: each load and store is whole, but it orders no other memory.
    T Get() const                  { return mValue.load (std::memory_order_relaxed); }
    void Set (T value)             { mValue.store (value, std::memory_order_relaxed); }
    void SetIdentifier (AAX_CParamID identifier) { AAX_ParameterDetail::StoreIdentifier (mIdentifier, identifier); }

private:
    template <typename Wanted>
    bool Get (Wanted* value) const
    {
        if constexpr (AAX_ParameterDetail::Holds<T, Wanted>)
        {
            *value = Get();
            return true;
        }
        else
        {
            (void) value;
            return false;
        }
    }

    // Always zero-terminated, because StoreIdentifier writes it.
    char mIdentifier[eParemeterDefaultMaxIdentifierSize];
    // Host threads read the value while another stores the host's update; each read sees a whole
    // value.
    std::atomic<T> mValue;
};

/** One host parameter holding a value of type T (bool, int32_t, float or double; this plug-in
    creates only float parameters). The parameter owns copies of its taper and display delegates;
    whoever registers it owns the parameter and deletes it through the virtual destructor.

    Non-finite values are settled by the taper: a NaN maps to the taper's minimum, infinities clamp
    to the ends of the range, so the stored value is always a number within the range. */
template <typename T>
class AAX_CParameter : public AAX_IParameter
{
    static_assert (std::is_same_v<T, bool> || std::is_same_v<T, int32_t>
                   || std::is_same_v<T, float> || std::is_same_v<T, double>,
                   "parameters hold bool, int32_t, float or double values");

public:
    AAX_CParameter (AAX_CParamID identifier, const AAX_IString& name, T defaultValue,
                    const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                    bool automatable = true)
        : mName (name),
          mAutomatable (automatable),
          mTaperDelegate (taper.Clone()),
          mDisplayDelegate (display.Clone()),
          mValue (identifier, T()),
          mDefaultValue (defaultValue)
    {
        // At construction mNumSteps is always 0 and mType is still continuous, so every new
        // parameter starts with 128 steps.
        if (mNumSteps == 0)
            SetNumberOfSteps (mType == AAX_eParameterType_Discrete ? 2u : 128u);

        // No automation delegate is set yet, and mNeedNotify is true, so the default is stored
        // even when it equals T().
        SetValue (mDefaultValue);
    }

    ~AAX_CParameter() override
    {
        // The delegate is not owned; the parameter only ends its registration.
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter (mValue.Identifier());

        mAutomationDelegate = nullptr;
    }

    AAX_CParameter (const AAX_CParameter&) = delete;
    AAX_CParameter& operator= (const AAX_CParameter&) = delete;

    //==============================================================================
    /** The one path by which the plug-in changes the value: with an automation delegate the change
        goes to the host as touch, set-value request and release, and the answer is the request's
        result; without one the value is stored at once and the answer is AAX_SUCCESS. */
    AAX_Result SetValue (T realValue)
    {
        // The normalised value is computed first because both branches work from it, not from the
        // real value.
        const double normalized = mTaperDelegate->RealToNormalized (realValue);

        if (mAutomationDelegate != nullptr)
        {
            // Touch and release surround the request even when the request fails; with a delegate
            // the stored value is not changed here.
            Touch();
            const AAX_Result result = mAutomationDelegate->PostSetValueRequest (mValue.Identifier(), normalized);
            Release();
            return result;
        }

        // Forces UpdateNormalizedValue to store and report even when the value is unchanged.
        mNeedNotify = true;
        // The value makes a round trip through the taper, so what is stored is NormalizedToReal of
        // RealToNormalized of realValue.
        UpdateNormalizedValue (normalized);
        return AAX_SUCCESS;
    }

    /** The stored real value. */
    T GetValue() const { return mValue.Get(); }

    //==============================================================================
    AAX_IParameterValue* CloneValue() const override { return new AAX_CParameterValue<T> (mValue); }
    AAX_CParamID Identifier() const override         { return mValue.Identifier(); }

    void SetName (const AAX_CString& name) override  { mName = name; }
    const AAX_CString& Name() const override         { return mName; }

    // Names are keyed by length, so a second name of the same length replaces the first.
    void AddShortenedName (const AAX_CString& name) override { mShortenedNames[name.Length()] = name; }

    const AAX_CString& ShortenedName (int32_t n) const override
    {
        // The full name serves a negative n, an n at least as long as the full name, or an empty
        // set of shortened names.
        if (n < 0 || (uint32_t) n >= mName.Length() || mShortenedNames.empty())
            return mName;

        // The first stored name longer than n. With names of 3 and 6 characters and n = 5 this is
        // the 6-character name, and the one before it, of 3 characters, is answered.
        auto fitting = mShortenedNames.upper_bound ((uint32_t) n);

        if (fitting == mShortenedNames.begin())
            return fitting->second;   // every stored name is longer: the shortest of them

        return std::prev (fitting)->second;
    }

    void ClearShortenedNames() override { mShortenedNames.clear(); }
    bool Automatable() const override   { return mAutomatable; }

    void SetAutomationDelegate (AAX_IAutomationDelegate* delegate) override
    {
        // The old delegate is unregistered before the new one is registered, so setting the same
        // delegate again unregisters and re-registers it.
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter (mValue.Identifier());

        mAutomationDelegate = delegate;

        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->RegisterParameter (mValue.Identifier());
    }

    void Touch() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostTouchRequest (mValue.Identifier());
    }

    void Release() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostReleaseRequest (mValue.Identifier());
    }

    // Goes through SetValue, so with a delegate the host receives a request and nothing is stored
    // here.
    void SetNormalizedValue (double normalizedValue) override { SetValue (mTaperDelegate->NormalizedToReal (normalizedValue)); }
    double GetNormalizedValue() const override                { return mTaperDelegate->RealToNormalized (mValue.Get()); }

    void SetNormalizedDefaultValue (double normalizedDefault) override
    {
        // Only the default changes; the current value stays as it is.
        mDefaultValue = mTaperDelegate->ConstrainRealValue (mTaperDelegate->NormalizedToReal (normalizedDefault));
    }

    double GetNormalizedDefaultValue() const override { return mTaperDelegate->RealToNormalized (mDefaultValue); }
    void SetToDefaultValue() override                 { SetValue (mDefaultValue); }

    void SetNumberOfSteps (uint32_t numSteps) override
    {
        // A count of 0 is reported and ignored, and the previous count stays.
        if (! (0 < numSteps))
        {
            AAX_ReportAssertion ("aax/Interfaces/AAX_CParameter.h", __LINE__, "0 < numSteps");
            return;
        }

        mNumSteps = numSteps;
    }

    uint32_t GetNumberOfSteps() const override { return mNumSteps; }
    int32_t GetStepValue() const override      { return GetStepValueFromNormalizedValue (GetNormalizedValue()); }

    // Fewer than 2 steps leave no spacing, so every step maps to 0.
    double GetNormalizedValueFromStep (int32_t step) const override
    {
        if (mNumSteps < 2)
            return 0.0;

        // Step 64 of 128 steps gives 64 / 127 ≈ 0.504; negative steps clamp to 0 and steps past
        // the last clamp to 1.
        const double normalized = (double) step / (double) (mNumSteps - 1);
        return normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized);
    }

    int32_t GetStepValueFromNormalizedValue (double normalizedValue) const override
    {
        // A NaN cannot be rounded to a step, so it answers step 0.
        if (mNumSteps < 2 || std::isnan (normalizedValue))
            return 0;

        const double lastStep = (double) (mNumSteps - 1);
        // Adding 0.5 before truncating rounds half up. With 128 steps, 0.5 gives 0.5 × 127 + 0.5 =
        // 64.
        double step = normalizedValue / (1.0 / lastStep) + 0.5;

        // Clamping keeps out-of-range normalised values on the first or last step.
        if (step < 0.0)      step = 0.0;
        if (step > lastStep) step = lastStep;

        // Step counts beyond the int32 range exist in the type but cannot be answered as steps.
        if (step > (double) std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();

        return (int32_t) step;
    }

    void SetStepValue (int32_t step) override
    {
        // With fewer than 2 steps the call changes nothing.
        if (mNumSteps < 2)
            return;

        SetNormalizedValue (GetNormalizedValueFromStep (step));
    }

    // The character limit is not passed on, so the text is never cut here.
    bool GetValueString (int32_t, AAX_CString* valueString) const override { return GetValueString (valueString); }
    bool GetValueString (AAX_CString* valueString) const override          { return mDisplayDelegate->ValueToString (mValue.Get(), valueString); }

    bool GetNormalizedValueFromBool (bool value, double* normalizedValue) const override      { return NormalizedFrom (value, normalizedValue); }
    bool GetNormalizedValueFromInt32 (int32_t value, double* normalizedValue) const override  { return NormalizedFrom (value, normalizedValue); }
    bool GetNormalizedValueFromFloat (float value, double* normalizedValue) const override    { return NormalizedFrom (value, normalizedValue); }
    bool GetNormalizedValueFromDouble (double value, double* normalizedValue) const override  { return NormalizedFrom (value, normalizedValue); }

    // Only converts; the parameter's value is not changed.
    bool GetNormalizedValueFromString (const AAX_CString& text, double* normalizedValue) const override
    {
        T value {};

        // When the text holds no number, normalizedValue is left untouched.
        if (! mDisplayDelegate->StringToValue (text, &value))
            return false;

        *normalizedValue = mTaperDelegate->RealToNormalized (value);
        return true;
    }

    bool GetBoolFromNormalizedValue (double normalizedValue, bool* value) const override      { return RealFrom (normalizedValue, value); }
    bool GetInt32FromNormalizedValue (double normalizedValue, int32_t* value) const override  { return RealFrom (normalizedValue, value); }
    bool GetFloatFromNormalizedValue (double normalizedValue, float* value) const override    { return RealFrom (normalizedValue, value); }
    bool GetDoubleFromNormalizedValue (double normalizedValue, double* value) const override  { return RealFrom (normalizedValue, value); }

    /** The text of a normalised value; false when the display made none or the real value lies
        outside the taper's minimum..maximum (always so for a reversed taper). */
    bool GetStringFromNormalizedValue (double normalizedValue, int32_t maxChars, AAX_CString& text) const override
    {
        const T real = mTaperDelegate->NormalizedToReal (normalizedValue);

        // When the real value lies outside the taper, the text is still written although the
        // answer is false.
        if (! mDisplayDelegate->ValueToString (real, maxChars, &text))
            return false;

        return InsideTaper (real);
    }

    bool GetStringFromNormalizedValue (double normalizedValue, AAX_CString& text) const override
    {
        const T real = mTaperDelegate->NormalizedToReal (normalizedValue);

        if (! mDisplayDelegate->ValueToString (real, &text))
            return false;

        return InsideTaper (real);
    }

    bool SetValueFromString (const AAX_CString& text) override
    {
        T value {};

        if (! mDisplayDelegate->StringToValue (text, &value))
            return false;

        // With an automation delegate, true means the host accepted the set-value request, not
        // that the value is already stored.
        return SetValue (value) == AAX_SUCCESS;
    }

    bool GetValueAsBool (bool* value) const override      { return mValue.GetValueAsBool (value); }
    bool GetValueAsInt32 (int32_t* value) const override  { return mValue.GetValueAsInt32 (value); }
    bool GetValueAsFloat (float* value) const override    { return mValue.GetValueAsFloat (value); }
    bool GetValueAsDouble (double* value) const override  { return mValue.GetValueAsDouble (value); }

    bool GetValueAsString (AAX_IString* value) const override
    {
        // The target is left untouched when it is null or when the display makes no text.
        if (value == nullptr)
            return false;

        AAX_CString text;
        const bool made = GetValueString (&text);

        if (made)
            *value = text;

        return made;
    }

    bool SetValueWithBool (bool value) override      { return SetWith (value); }
    bool SetValueWithInt32 (int32_t value) override  { return SetWith (value); }
    bool SetValueWithFloat (float value) override    { return SetWith (value); }
    bool SetValueWithDouble (double value) override  { return SetWith (value); }

    // The interface string is copied into an AAX_CString so it can take the same path as typed
    // text.
    bool SetValueWithString (const AAX_IString& value) override { return SetValueFromString (AAX_CString (value)); }

    // Changing the type after construction does not change the step count set by the constructor.
    void SetType (AAX_EParameterType type) override  { mType = type; }
    AAX_EParameterType GetType() const override      { return mType; }

    void SetOrientation (AAX_EParameterOrientation orientation) override { mOrientation = orientation; }
    AAX_EParameterOrientation GetOrientation() const override            { return mOrientation; }

    void SetTaperDelegate (const AAX_ITaperDelegateBase& taper, bool preserveRealValue) override
    {
        // A taper of another value type is ignored without a report.
        const auto* typed = dynamic_cast<const AAX_ITaperDelegate<T>*> (&taper);

        if (typed == nullptr)
            return;

        // Read before the swap, because afterwards GetNormalizedValue would go through the new
        // taper.
        const double normalized = GetNormalizedValue();
        mTaperDelegate.reset (typed->Clone());
        // Forces the update below to store and report even when the real value comes out
        // unchanged.
        mNeedNotify = true;

        if (preserveRealValue)
            SetValue (mValue.Get());
        else
            UpdateNormalizedValue (normalized);
    }

    void SetDisplayDelegate (const AAX_IDisplayDelegateBase& display) override
    {
        const auto* typed = dynamic_cast<const AAX_IDisplayDelegate<T>*> (&display);

        if (typed == nullptr)
            return;

        mDisplayDelegate.reset (typed->Clone());

        // The new display changes no value; the host is sent the current normalised value again.
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostCurrentValue (mValue.Identifier(), GetNormalizedValue());
    }

    /** Stores the real value of normalizedValue and reports it to the host, unless it equals the
        stored value and no report is pending. The host hears the normalised value it sent; a NaN
        is never echoed back, the host hears where the taper put it instead. */
    void UpdateNormalizedValue (double normalizedValue) override
    {
        const T real = mTaperDelegate->NormalizedToReal (normalizedValue);

        // Nothing is stored or reported when the real value is unchanged and no report is pending.
        if (! mNeedNotify && real == mValue.Get())
            return;

        mValue.Set (real);

        if (mAutomationDelegate != nullptr)
        {
            // A NaN is replaced by the normalised position of the value the taper chose; any other
            // input is echoed exactly as the host sent it.
            const double reported = std::isnan (normalizedValue) ? mTaperDelegate->RealToNormalized (real)
                                                                 : normalizedValue;
            mAutomationDelegate->PostCurrentValue (mValue.Identifier(), reported);
        }

        // Cleared even without a delegate, so only a later change, or a new SetValue, stores
        // again.
        mNeedNotify = false;
    }

private:
    template <typename Given>
    bool NormalizedFrom (Given value, double* normalizedValue) const
    {
        // Only a value of type T converts; every other type answers false and leaves
        // normalizedValue untouched.
        if constexpr (AAX_ParameterDetail::Holds<T, Given>)
        {
            *normalizedValue = mTaperDelegate->RealToNormalized (value);
            return true;
        }
        else
        {
            (void) value; (void) normalizedValue;
            return false;
        }
    }

    template <typename Wanted>
    bool RealFrom (double normalizedValue, Wanted* value) const
    {
        // Only a target of type T is written; every other type answers false.
        if constexpr (AAX_ParameterDetail::Holds<T, Wanted>)
        {
            *value = mTaperDelegate->NormalizedToReal (normalizedValue);
            return true;
        }
        else
        {
            (void) normalizedValue; (void) value;
            return false;
        }
    }

    template <typename Given>
    bool SetWith (Given value)
    {
        // Only a value of type T is set, through SetValue; with a delegate, true means the host
        // accepted the request.
        if constexpr (AAX_ParameterDetail::Holds<T, Given>)
            return SetValue (value) == AAX_SUCCESS;
        else
        {
            (void) value;
            return false;
        }
    }

    bool InsideTaper (T real) const
    {
        // Written as a negation, so a NaN real value, which fails both comparisons, counts as
        // inside.
        return ! (real > mTaperDelegate->GetMaximumValue() || real < mTaperDelegate->GetMinimumValue());
    }

    AAX_CString mName;
    // Shortened names keyed by their length in characters; ShortenedName depends on this ordering.
    std::map<uint32_t, AAX_CString> mShortenedNames;
    bool mAutomatable;
    // 0 until the constructor sets it; SetNumberOfSteps never allows 0 afterwards.
    uint32_t mNumSteps = 0;
    AAX_EParameterType mType = AAX_eParameterType_Continuous;
    AAX_EParameterOrientation mOrientation = 0;
    std::unique_ptr<AAX_ITaperDelegate<T>> mTaperDelegate;
    std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplayDelegate;
    // Not owned; null means changes are stored directly instead of going to the host.
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    // True while a store and report are owed even for an unchanged value; it starts true so the
    // constructor's first store always happens.
    bool mNeedNotify = true;
    AAX_CParameterValue<T> mValue;
    // A real value; it is constrained by the taper only when set through
    // SetNormalizedDefaultValue.
    T mDefaultValue;
};
