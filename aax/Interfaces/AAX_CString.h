// AAX_CString: the library's string, a thin owner of a byte string.
#pragma once

#include "AAX_IString.h"

#include <string>

/** The library's implementation of AAX_IString. A null text is treated as empty everywhere. */
class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    /** From a C string; null gives an empty string. Not explicit: a text converts to a string. */
    AAX_CString (const char* iString);
    AAX_CString (const AAX_CString& iOther) = default;
    AAX_CString (const AAX_IString& iOther);
    explicit AAX_CString (const std::string& iString);
    ~AAX_CString() override = default;

    AAX_CString& operator= (const AAX_CString& iOther);

    // AAX_IString
    uint32_t Length() const override;
    uint32_t MaxLength() const override;
    const char* Get() const override;
    void Set (const char* iString) override;
    AAX_IString& operator= (const char* iString) override;
    AAX_IString& operator= (const AAX_IString& iOther) override;

    /** Appends a text (null appends nothing). */
    void Append (const char* iString);
    /** Appends the value in fixed-point notation with exactly iPrecision decimals, rounded to
        nearest, in the classic locale whatever the process locale is. */
    void AppendNumber (double iValue, int32_t iPrecision);
    /** Removes iCount bytes at iPosition, never more than remain; throws std::out_of_range when
        iPosition is past the end. */
    void Erase (uint32_t iPosition, uint32_t iCount);
    /** Empties the string. */
    void Clear();
    /** Reads a number from the start of the text (leading white space skipped, trailing text ignored)
        in the classic locale. Answers false and writes 0 when no number can be read. */
    bool ToDouble (double* oValue) const;

    /** The byte at iIndex; the caller keeps iIndex below the length. */
    char& operator[] (uint32_t iIndex);
    const char& operator[] (uint32_t iIndex) const;

    /** True when the bytes differ from the zero-terminated text (null counts as empty). */
    bool operator!= (const char* iString) const;
    bool operator== (const char* iString) const;

    /** The bytes as a standard string. */
    const std::string& StdString() const noexcept { return mString; }

private:
    std::string mString;
};
