// A small stand-in for the Windows calls the binding library makes directly: a mutex per instance
// (create, wait, release, close) and the current thread's ID. On Windows the real calls take their
// place; elsewhere these give the same contract over the standard library.
#pragma once

#include <cstdint>

namespace vorn2::win32
{
    /** Opaque mutex handle; null means "no mutex". */
    using MutexHandle = void*;

    constexpr uint32_t kWaitObject0 = 0x00000000u;  ///< the wait took ownership
    constexpr uint32_t kWaitFailed  = 0xFFFFFFFFu;  ///< the handle was null or not a mutex
    constexpr uint32_t kInfinite    = 0xFFFFFFFFu;  ///< wait without a time limit

    /** Creates an unowned, recursive mutex; null when creation fails (see SetMutexCreationFails). */
    MutexHandle CreateMutex();
    /** Waits for ownership; the owner may wait again (recursion). Answers kWaitObject0 or kWaitFailed. */
    uint32_t WaitForSingleObject (MutexHandle mutex, uint32_t milliseconds);
    /** Gives up one level of ownership; false when the caller does not own the mutex. */
    bool ReleaseMutex (MutexHandle mutex);
    /** Destroys the mutex; false for a null handle. */
    bool CloseHandle (MutexHandle mutex);
    /** A number that identifies the calling thread while it lives; never 0. */
    uint32_t GetCurrentThreadId();

    /** Test switch: while true, CreateMutex answers null. */
    void SetMutexCreationFails (bool shouldFail);
    /** The number of mutexes created and not yet closed. */
    int LiveMutexCount();
}
