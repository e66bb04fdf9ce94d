// The number display: a value as fixed-point text with a set number of decimals.
#pragma once

#include "AAX_CString.h"
#include "AAX_IDisplayDelegate.h"
#include "AAX_NumericCast.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

/** Shows a value with Precision decimals in the classic locale ("0.250" for 0.25 with 3 decimals)
    and reads a number from the start of a text. SpaceAfter 0 is the only layout provided (nothing
    follows the number). */
template <typename T, uint32_t Precision = 2, uint32_t SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
    static_assert (std::is_floating_point_v<T>, "the number display serves floating-point values");
    static_assert (SpaceAfter == 0, "only the plain number layout is provided");

public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate (*this); }

    /** The text cut to maxChars characters (none for 0 or less); a point left dangling at the very
        end of a cut text is dropped, so 0.25 in 2 characters reads "0". Always answers true. */
    bool ValueToString (T value, int32_t maxChars, AAX_CString* out) const override
    {
        ValueToString (value, out);

        const uint32_t limit = maxChars > 0 ? (uint32_t) maxChars : 0u;

        if (out->Length() > limit)
            out->Erase (limit, out->Length() - limit);

        if (limit != 0 && out->Length() == limit && (*out)[limit - 1] == '.')
            out->Erase (limit - 1, 1);

        return true;
    }

    bool ValueToString (T value, AAX_CString* out) const override
    {
        out->Clear();
        out->AppendNumber ((double) value, (int32_t) Precision);
        return true;
    }

    /** Reads a number as a formatted stream does. A number beyond T's range saturates to T's
        largest finite value of that sign, so typed text never hands a parameter an infinity. */
    bool StringToValue (const AAX_CString& text, T* out) const override
    {
        double value = 0.0;

        if (! text.ToDouble (&value) || std::isnan (value))
        {
            *out = 0;
            return false;
        }

        if (! AAX_Numeric::FitsIn<T> (value))
            value = value > 0 ? (double) std::numeric_limits<T>::max() : (double) std::numeric_limits<T>::lowest();

        *out = static_cast<T> (value);
        return true;
    }
};
