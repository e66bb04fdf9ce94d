/*
 * Holds the host-services pointer that start-up installs, and routes trace messages and assertion
 * reports to it. Both calls quietly succeed when nothing is installed, so code may trace before
 * start-up or after shut-down.
 */
#include "AAX_Trace.h"

#include "AAX_Assert.h"
#include "AAX_Errors.h"
#include "AAX_IHostServices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
    // Written only at start-up and shut-down; read by every trace without a lock.
    std::atomic<AAX_IHostServices*> gHostServices { nullptr };
}

// The acquire load pairs with the release store, so a wrapper built on one thread is fully visible
// to a trace on another.
AAX_IHostServices* AAX_HostServicesGlobal::Get() noexcept { return gHostServices.load (std::memory_order_acquire); }
void AAX_HostServicesGlobal::Set (AAX_IHostServices* inHostServices) noexcept { gHostServices.store (inHostServices, std::memory_order_release); }

AAX_Result AAX_Trace (int32_t inPriority, const char* inFormat, ...)
{
    AAX_IHostServices* hostServices = AAX_HostServicesGlobal::Get();
    if (hostServices == nullptr)
        return AAX_SUCCESS;

    if (inFormat == nullptr)
        return AAX_ERROR_TRACE_FORMAT;

    char message[512];
    va_list args;
    va_start (args, inFormat);
    // Messages longer than 511 characters are cut to fit the buffer; only a formatting error,
    // signalled by a negative count, is reported.
    const int written = std::vsnprintf (message, sizeof (message), inFormat, args);
    va_end (args);

    if (written < 0)
        return AAX_ERROR_TRACE_FORMAT;

    return hostServices->Trace (inPriority, message);
}

AAX_Result AAX_ReportAssertion (const char* inFile, int32_t inLine, const char* inConditionText)
{
    AAX_IHostServices* hostServices = AAX_HostServicesGlobal::Get();
    if (hostServices == nullptr)
        return AAX_SUCCESS;

    return hostServices->HandleAssertFailure (inFile != nullptr ? inFile : "",
                                              inLine,
                                              inConditionText != nullptr ? inConditionText : "",
                                              1);
}
