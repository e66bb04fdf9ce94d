// The trace channel to the host and the process-wide host-services pointer behind it and behind
// assertion reports.
#pragma once

#include "AAX.h"

class AAX_IHostServices;

/** Formats a printf-style message into a 512-byte buffer (longer messages are cut to 511 bytes) and
    sends it to the host. Answers 0 at once without installed host services, AAX_ERROR_TRACE_FORMAT when
    formatting fails, otherwise the host services' answer. Any thread may call it. */
AAX_Result AAX_Trace (int32_t inPriority, const char* inFormat, ...)
#if defined (__GNUC__) || defined (__clang__)
    __attribute__ ((format (printf, 2, 3)))
#endif
    ;

/** The process-wide host services: null at load, set by ACFStartup, cleared by ACFShutdown. */
namespace AAX_HostServicesGlobal
{
    AAX_IHostServices* Get() noexcept;
    void Set (AAX_IHostServices* inHostServices) noexcept;
}
