/*
 * Implements a string class backed by std::string that treats an incoming null char pointer as an
 * empty string. Numbers are formatted and parsed through streams set to the classic locale. Erase
 * throws when the start position lies past the end.
 */
#include "AAX_CString.h"

#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace
{
    const char* orEmpty (const char* s) noexcept { return s != nullptr ? s : ""; }
}

AAX_CString::AAX_CString (const char* iString) : mString (orEmpty (iString)) {}
AAX_CString::AAX_CString (const AAX_IString& iOther) : mString (orEmpty (iOther.Get())) {}
AAX_CString::AAX_CString (const std::string& iString) : mString (iString) {}

AAX_CString& AAX_CString::operator= (const AAX_CString& iOther)
{
    mString = iOther.mString;
    return *this;
}

uint32_t AAX_CString::Length() const { return static_cast<uint32_t> (mString.size()); }
// A fixed limit, reported whatever the content.
uint32_t AAX_CString::MaxLength() const { return 0xFFFFFFFEu; }
const char* AAX_CString::Get() const { return mString.c_str(); }
void AAX_CString::Set (const char* iString) { mString = orEmpty (iString); }

AAX_IString& AAX_CString::operator= (const char* iString)
{
    Set (iString);
    return *this;
}

AAX_IString& AAX_CString::operator= (const AAX_IString& iOther)
{
    // Self-assignment is skipped, so the string never reads from itself while being overwritten.
    if (&iOther != this)
        mString = orEmpty (iOther.Get());
    return *this;
}

void AAX_CString::Append (const char* iString) { mString += orEmpty (iString); }

void AAX_CString::AppendNumber (double iValue, int32_t iPrecision)
{
    // A stream imbued with the classic locale formats the same whatever the process locale is.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream.setf (std::ios::fixed, std::ios::floatfield);
    // A negative precision is treated as 0: 3.14159 with precision 2 appends "3.14", and with
    // precision -3 it appends "3".
    stream.precision (iPrecision < 0 ? 0 : iPrecision);
    stream << iValue;
    mString += stream.str();
}

void AAX_CString::Erase (uint32_t iPosition, uint32_t iCount)
{
    // A position equal to the size is allowed and erases nothing; a count past the end is trimmed
    // by std::string::erase.
    if (iPosition > mString.size())
        throw std::out_of_range ("AAX_CString::Erase: position past the end");
    mString.erase (iPosition, iCount);
}

void AAX_CString::Clear() { mString.clear(); }

bool AAX_CString::ToDouble (double* oValue) const
{
    std::istringstream stream (mString);
    stream.imbue (std::locale::classic());
    double value = 0.0;
    // Leading whitespace is skipped and trailing text is ignored, so "12abc" gives 12 and true,
    // while "abc" gives 0 and false.
    stream >> value;

    if (stream.fail())
    {
        if (oValue != nullptr)
            *oValue = 0.0;
        return false;
    }

    if (oValue != nullptr)
        *oValue = value;
    return true;
}

char& AAX_CString::operator[] (uint32_t iIndex) { return mString[iIndex]; }
const char& AAX_CString::operator[] (uint32_t iIndex) const { return mString[iIndex]; }

// A null pointer compares equal to an empty string.
bool AAX_CString::operator!= (const char* iString) const { return mString != orEmpty (iString); }
bool AAX_CString::operator== (const char* iString) const { return mString == orEmpty (iString); }
