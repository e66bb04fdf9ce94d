// Helpers for native algorithms.
#pragma once

#include "AAX.h"

#include <cstring>

/** The four-character code of a text such as "elck" (first character in the most significant byte). */
constexpr AAX_CTypeID AAX_FourCharCode (const char (&iText)[5])
{
    return (AAX_CTypeID (uint8_t (iText[0])) << 24) | (AAX_CTypeID (uint8_t (iText[1])) << 16)
         | (AAX_CTypeID (uint8_t (iText[2])) << 8) | AAX_CTypeID (uint8_t (iText[3]));
}
