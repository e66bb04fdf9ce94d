/*
 * Backs each mutex handle with a heap-allocated recursive timed mutex tagged by a magic field.
 * Every call checks that tag through asMutex before use, so a null handle, or one whose tag does
 * not match, gets a failure answer. Process-wide atomics hold the test switch that makes creation
 * fail and the count of live mutexes. Thread IDs come from a counter starting at 1, one per
 * thread.
 */
#include "Win32StandIn.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vorn2::win32
{
namespace
{
    std::atomic<bool> gCreationFails { false };
    std::atomic<int> gLiveMutexes { 0 };
    std::atomic<uint32_t> gNextThreadId { 1 };

    constexpr uint32_t kMutexMagic = 0x4D555458u; // tells a live stand-in mutex from other memory

    struct StandInMutex
    {
        uint32_t magic = kMutexMagic;
        std::recursive_timed_mutex mutex;
        std::atomic<uint32_t> owner { 0 };
        int depth = 0; // touched only by the owner
    };

    StandInMutex* asMutex (MutexHandle handle)
    {
        auto* m = static_cast<StandInMutex*> (handle);
        return (m != nullptr && m->magic == kMutexMagic) ? m : nullptr;
    }
}

MutexHandle CreateMutex()
{
    if (gCreationFails.load())
        return nullptr;

    auto* m = new StandInMutex();
    gLiveMutexes.fetch_add (1);
    return m;
}

uint32_t WaitForSingleObject (MutexHandle handle, uint32_t milliseconds)
{
    StandInMutex* m = asMutex (handle);
    if (m == nullptr)
        return kWaitFailed;

    if (milliseconds == kInfinite)
        m->mutex.lock();
    else if (! m->mutex.try_lock_for (std::chrono::milliseconds (milliseconds)))
        return 0x00000102u; // timed out

    // Owner and depth are written only after the lock is held, so only the owning thread ever
    // changes depth.
    m->owner.store (GetCurrentThreadId());
    ++m->depth;
    return kWaitObject0;
}

bool ReleaseMutex (MutexHandle handle)
{
    StandInMutex* m = asMutex (handle);
    // A release from a non-owner, or with no level held, is refused before unlock, which the
    // standard mutex does not allow in those cases.
    if (m == nullptr || m->owner.load() != GetCurrentThreadId() || m->depth <= 0)
        return false;

    // Owner is cleared only when the last level goes: after two waits, the first release leaves
    // depth 1 with the owner still set.
    if (--m->depth == 0)
        m->owner.store (0);
    m->mutex.unlock();
    return true;
}

bool CloseHandle (MutexHandle handle)
{
    StandInMutex* m = asMutex (handle);
    if (m == nullptr)
        return false;

    // The tag is cleared before deletion so the object no longer matches the tag check.
    m->magic = 0;
    delete m;
    gLiveMutexes.fetch_sub (1);
    return true;
}

uint32_t GetCurrentThreadId()
{
    // Initialised on each thread's first call, so IDs follow the order of first calls, not thread
    // creation.
    thread_local const uint32_t id = gNextThreadId.fetch_add (1);
    return id;
}

void SetMutexCreationFails (bool shouldFail) { gCreationFails.store (shouldFail); }
int LiveMutexCount() { return gLiveMutexes.load(); }
}
