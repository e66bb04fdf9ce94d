// A host-automatable parameter as the effect-parameters object sees it, and a snapshot of one value.
#pragma once

#include "AAX.h"
#include "AAX_Enums.h"

#include <cstdint>

class AAX_CString;
class AAX_IString;
class AAX_IAutomationDelegate;
class AAX_ITaperDelegateBase;
class AAX_IDisplayDelegateBase;

/** Identifiers are stored in fixed arrays of this many bytes, the zero included. */
enum { eParemeterDefaultMaxIdentifierSize = 32 };

/** A snapshot of one parameter value with its identifier. The typed getters of the types the value
    does not hold answer false and write nothing. */
class AAX_IParameterValue
{
public:
    virtual ~AAX_IParameterValue() = default;

    /** A new copy, owned by the caller. */
    virtual AAX_IParameterValue* Clone() const = 0;
    virtual AAX_CParamID Identifier() const = 0;
    virtual bool GetValueAsBool (bool* value) const = 0;
    virtual bool GetValueAsInt32 (int32_t* value) const = 0;
    virtual bool GetValueAsFloat (float* value) const = 0;
    virtual bool GetValueAsDouble (double* value) const = 0;
    virtual bool GetValueAsString (AAX_IString* value) const = 0;
};

/** One host parameter: identifier, names, value, default, steps, type, orientation, taper and
    display. Called on whichever host thread works on the effect-parameters object; the parameter
    takes no locks.

    With an automation delegate set, a change the plug-in makes goes to the host as a request (touch,
    set-value request, release) and the stored value changes only when the host answers through
    UpdateNormalizedValue. Without one, a change is stored at once. Typed operations of types the
    parameter does not hold answer false and leave their outputs untouched. */
class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;

    /** A snapshot of identifier and current value, owned by the caller. */
    virtual AAX_IParameterValue* CloneValue() const = 0;
    virtual AAX_CParamID Identifier() const = 0;
    virtual void SetName (const AAX_CString& name) = 0;
    virtual const AAX_CString& Name() const = 0;
    /** Stores a shortened name under its own length, replacing one of equal length. */
    virtual void AddShortenedName (const AAX_CString& name) = 0;
    /** The longest stored name of at most n characters (the full name when it fits or none is stored). */
    virtual const AAX_CString& ShortenedName (int32_t n) const = 0;
    virtual void ClearShortenedNames() = 0;
    virtual bool Automatable() const = 0;
    /** Connects the parameter to the host (unregistering it from an earlier delegate); null
        disconnects it. The delegate is not owned. */
    virtual void SetAutomationDelegate (AAX_IAutomationDelegate* delegate) = 0;
    virtual void Touch() = 0;
    virtual void Release() = 0;
    virtual void SetNormalizedValue (double normalizedValue) = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual void SetNormalizedDefaultValue (double normalizedDefault) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetToDefaultValue() = 0;
    virtual void SetNumberOfSteps (uint32_t numSteps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual int32_t GetStepValue() const = 0;
    virtual double GetNormalizedValueFromStep (int32_t step) const = 0;
    virtual int32_t GetStepValueFromNormalizedValue (double normalizedValue) const = 0;
    virtual void SetStepValue (int32_t step) = 0;
    virtual bool GetValueString (int32_t maxChars, AAX_CString* valueString) const = 0;
    virtual bool GetValueString (AAX_CString* valueString) const = 0;
    virtual bool GetNormalizedValueFromBool (bool value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromInt32 (int32_t value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromFloat (float value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromDouble (double value, double* normalizedValue) const = 0;
    virtual bool GetNormalizedValueFromString (const AAX_CString& text, double* normalizedValue) const = 0;
    virtual bool GetBoolFromNormalizedValue (double normalizedValue, bool* value) const = 0;
    virtual bool GetInt32FromNormalizedValue (double normalizedValue, int32_t* value) const = 0;
    virtual bool GetFloatFromNormalizedValue (double normalizedValue, float* value) const = 0;
    virtual bool GetDoubleFromNormalizedValue (double normalizedValue, double* value) const = 0;
    virtual bool GetStringFromNormalizedValue (double normalizedValue, int32_t maxChars, AAX_CString& text) const = 0;
    virtual bool GetStringFromNormalizedValue (double normalizedValue, AAX_CString& text) const = 0;
    virtual bool SetValueFromString (const AAX_CString& text) = 0;
    virtual bool GetValueAsBool (bool* value) const = 0;
    virtual bool GetValueAsInt32 (int32_t* value) const = 0;
    virtual bool GetValueAsFloat (float* value) const = 0;
    virtual bool GetValueAsDouble (double* value) const = 0;
    virtual bool GetValueAsString (AAX_IString* value) const = 0;
    /** The SetValueWith operations answer false for a type the parameter does not hold, and also
        when the host refused (or cannot take) the set-value request. */
    virtual bool SetValueWithBool (bool value) = 0;
    virtual bool SetValueWithInt32 (int32_t value) = 0;
    virtual bool SetValueWithFloat (float value) = 0;
    virtual bool SetValueWithDouble (double value) = 0;
    virtual bool SetValueWithString (const AAX_IString& value) = 0;
    virtual void SetType (AAX_EParameterType type) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetOrientation (AAX_EParameterOrientation orientation) = 0;
    virtual AAX_EParameterOrientation GetOrientation() const = 0;
    /** Installs a copy of taper (a taper of another value type is ignored). With preserveRealValue
        the real value is kept, otherwise the normalised one. */
    virtual void SetTaperDelegate (const AAX_ITaperDelegateBase& taper, bool preserveRealValue) = 0;
    /** Installs a copy of display (a display of another value type is ignored). */
    virtual void SetDisplayDelegate (const AAX_IDisplayDelegateBase& display) = 0;
    /** The one path by which the stored value changes: called when the host reports a value. */
    virtual void UpdateNormalizedValue (double normalizedValue) = 0;
};
