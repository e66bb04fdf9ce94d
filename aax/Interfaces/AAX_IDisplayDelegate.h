// Display delegates: turn a parameter's real value into text and back.
#pragma once

#include <cstdint>

class AAX_CString;

/** Common base of every display delegate, so that a parameter can be handed one without knowing its
    value type. */
class AAX_IDisplayDelegateBase
{
public:
    virtual ~AAX_IDisplayDelegateBase() = default;
};

/** Text for real values of type T. */
template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase
{
public:
    /** A new copy of this delegate, owned by the caller. */
    virtual AAX_IDisplayDelegate* Clone() const = 0;

    /** Writes the text of value into out (replacing it), at most maxChars characters. Answers
        whether a text was made. */
    virtual bool ValueToString (T value, int32_t maxChars, AAX_CString* out) const = 0;

    /** Writes the text of value into out (replacing it), without a length limit. */
    virtual bool ValueToString (T value, AAX_CString* out) const = 0;

    /** Reads a value from text into out (written also on failure, with 0). Answers whether the text
        began with a number. */
    virtual bool StringToValue (const AAX_CString& text, T* out) const = 0;
};
