// Conversions between floating-point widths that never leave the range of the target type.
// Narrowing a double that float cannot hold is undefined in C++, and values from outside (saved
// chunks, typed text, the host) can be anything.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace AAX_Numeric
{
    /** True when value is finite and lies within the finite range of T. */
    template <typename T>
    inline bool FitsIn (double value) noexcept
    {
        static_assert (std::is_floating_point_v<T>, "floating-point targets only");
        return std::isfinite (value)
            && value <= (double) std::numeric_limits<T>::max()
            && value >= (double) std::numeric_limits<T>::lowest();
    }

    /** value as T; infinities and values beyond T's range become T's infinities, NaN stays NaN. */
    template <typename T>
    inline T SaturatingCast (double value) noexcept
    {
        static_assert (std::is_floating_point_v<T>, "floating-point targets only");
        if (std::isnan (value))
            return std::numeric_limits<T>::quiet_NaN();
        if (value > (double) std::numeric_limits<T>::max())
            return std::numeric_limits<T>::infinity();
        if (value < (double) std::numeric_limits<T>::lowest())
            return -std::numeric_limits<T>::infinity();
        return static_cast<T> (value);
    }
}
