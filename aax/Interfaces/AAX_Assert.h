// Assertion reports to the host. A failed assertion is reported with its source location and condition
// text, and the program always goes on.
#pragma once

#include "AAX.h"

/** Reports a failed assertion to the installed host services; answers the host's answer, or 0 when no
    host services are installed. */
AAX_Result AAX_ReportAssertion (const char* inFile, int32_t inLine, const char* inConditionText);

/** Tests the condition in place and reports it with the given source path when it fails. */
#define AAX_ASSERT_IN(aSourcePath, aCondition)                                  \
    do {                                                                        \
        if (! (aCondition))                                                     \
            AAX_ReportAssertion ((aSourcePath), (int32_t) __LINE__, #aCondition); \
    } while (false)

#define AAX_ASSERT(aCondition) AAX_ASSERT_IN (__FILE__, aCondition)
