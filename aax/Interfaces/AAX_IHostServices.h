// AAX_IHostServices: the library's interface to the host's services.
#pragma once

#include "AAX.h"

class AAX_IHostServices
{
public:
    virtual ~AAX_IHostServices() {}

    /** Reports a failed assertion (needs host services version 3). */
    virtual AAX_Result HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) const = 0;
    /** Sends a trace message at a priority. */
    virtual AAX_Result Trace (int32_t iPriority, const char* iMessage) const = 0;
    /** Sends a trace message with a stack trace (needs version 2). */
    virtual AAX_Result StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) const = 0;
};
