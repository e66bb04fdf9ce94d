// AAX_IString: the string interface host and plug-in both understand.
#pragma once

#include <cstdint>

/** An abstract byte string that crosses the host boundary. Lengths count bytes. */
class AAX_IString
{
public:
    AAX_IString() = default;
    AAX_IString (const AAX_IString&) = default;
    virtual ~AAX_IString() {}

    /** Number of bytes. */
    virtual uint32_t Length() const = 0;
    /** The largest length the string can hold. */
    virtual uint32_t MaxLength() const = 0;
    /** The bytes followed by a zero byte; valid until the string next changes or is destroyed. */
    virtual const char* Get() const = 0;
    /** Replaces the contents with a zero-terminated text. */
    virtual void Set (const char* iString) = 0;
    /** Same as Set. */
    virtual AAX_IString& operator= (const char* iString) = 0;
    /** Replaces the contents with the other string's text. */
    virtual AAX_IString& operator= (const AAX_IString& iOther) = 0;
};
