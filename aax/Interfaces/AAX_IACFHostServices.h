// The host's services interface (traces and assertion reports), three versions.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

/** Version 1: slot 3 an assertion report without flags, slot 4 a trace. */
class AAX_IACFHostServices : public IACFUnknown
{
public:
    virtual AAX_Result ACFMETHODCALLTYPE Assert (const char* iFile, int32_t iLine, const char* iNote) = 0;
    virtual AAX_Result ACFMETHODCALLTYPE Trace (int32_t iPriority, const char* iMessage) = 0;
protected:
    ~AAX_IACFHostServices() = default;
};

/** Version 2: slot 5 a trace with a stack trace. */
class AAX_IACFHostServices_V2 : public AAX_IACFHostServices
{
public:
    virtual AAX_Result ACFMETHODCALLTYPE StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) = 0;
protected:
    ~AAX_IACFHostServices_V2() = default;
};

/** Version 3: slot 6 an assertion report with flags. */
class AAX_IACFHostServices_V3 : public AAX_IACFHostServices_V2
{
public:
    virtual AAX_Result ACFMETHODCALLTYPE HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) = 0;
protected:
    ~AAX_IACFHostServices_V3() = default;
};
