// The linear taper: real = (max - min) * normalised + min.
#pragma once

#include "AAX_ITaperDelegate.h"
#include "AAX_NumericCast.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

/** A straight line between a real minimum at normalised 0 and a real maximum at normalised 1. The
    maximum may lie below the minimum (a reversed taper). RealPrecision 0 adds no rounding; it is the
    only precision this library provides.

    Values that are not numbers never leave the taper: a NaN, real or normalised, maps to the
    minimum, and infinities clamp to the ends of the range. */
template <typename T, int32_t RealPrecision = 0>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
    static_assert (std::is_floating_point_v<T>, "the linear taper serves floating-point values");
    static_assert (RealPrecision == 0, "only the unrounded linear taper is provided");

public:
    explicit AAX_CLinearTaperDelegate (T minValue = 0, T maxValue = 1)
        : mMinValue (minValue), mMaxValue (maxValue) {}

    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate (*this); }

    T GetMaximumValue() const override { return mMaxValue; }
    T GetMinimumValue() const override { return mMinValue; }

    T ConstrainRealValue (T value) const override
    {
        if (mMinValue == mMaxValue)
            return mMinValue;

        if (std::isnan (value))
            return mMinValue;

        const T low  = mMinValue < mMaxValue ? mMinValue : mMaxValue;
        const T high = mMinValue < mMaxValue ? mMaxValue : mMinValue;

        if (value < low)  return low;
        if (value > high) return high;
        return value;
    }

    T NormalizedToReal (double normalizedValue) const override
    {
        if (std::isnan (normalizedValue))
            return ConstrainRealValue (mMinValue);

        const double real = ((double) mMaxValue - (double) mMinValue) * normalizedValue + (double) mMinValue;
        return ConstrainRealValue (AAX_Numeric::SaturatingCast<T> (real));
    }

    double RealToNormalized (T realValue) const override
    {
        const T constrained = ConstrainRealValue (realValue);

        if (mMinValue == mMaxValue)
            return 0.5;

        return ((double) constrained - (double) mMinValue) / ((double) mMaxValue - (double) mMinValue);
    }

private:
    T mMinValue;
    T mMaxValue;
};
