// Version of the binding library's interfaces.
#pragma once

#include <cstdint>

/** The interface level these headers give. Each level macro names a set of interfaces; a feature that
    needs a level is enabled where that level is at most AAX_SDK_CURRENT_REVISION. Levels above the
    current one are deliberately not defined: those interfaces are not part of this library. */
#define AAX_SDK_2p3p0_REVISION   2030000
#define AAX_SDK_2p3p1_REVISION   2030100
#define AAX_SDK_CURRENT_REVISION AAX_SDK_2p3p1_REVISION

/** The version number reported to the host by ACFGetSDKVersion: the interface version 0x0204 in the
    upper 32 bits and the revision number 20204000 in the lower 32 bits. */
#define AAX_SDK_VERSION_MAJOR_PART  0x0204u
#define AAX_SDK_VERSION_REVISION_PART 20204000u

constexpr uint64_t kAAX_ReportedSDKVersion = (uint64_t (AAX_SDK_VERSION_MAJOR_PART) << 32) | uint64_t (AAX_SDK_VERSION_REVISION_PART);
static_assert (kAAX_ReportedSDKVersion == 0x00000204013449E0ull, "reported SDK version");
