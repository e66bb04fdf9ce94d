// AAX_COwnerMutex: the per-instance mutex that serialises packet registration, marking and dispatch,
// and remembers which thread holds it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

/** An operating-system mutex with its owner's thread ID. Lock on the owning thread answers false at
    once (the lock is already held; nothing is counted), so an operation called from inside another
    on the same thread runs without waiting and leaves the unlocking to the outer one. The owner is
    atomic: any thread may read it, and only the holder writes it. */
class AAX_COwnerMutex
{
public:
    /** A new mutex, or null when the system refuses to create one (then callers run unlocked). */
    static std::unique_ptr<AAX_COwnerMutex> Create();

    ~AAX_COwnerMutex();

    AAX_COwnerMutex (const AAX_COwnerMutex&) = delete;
    AAX_COwnerMutex& operator= (const AAX_COwnerMutex&) = delete;

    /** Waits for the mutex without a time limit and answers true; false when the calling thread
        holds it already. */
    bool Lock();

    /** Releases the mutex when the calling thread holds it; otherwise nothing. */
    void Unlock();

    /** The thread ID of the holder, 0 when free. */
    uint32_t GetOwner() const noexcept { return mOwner.load (std::memory_order_acquire); }

private:
    explicit AAX_COwnerMutex (void* handle) noexcept : mHandle (handle) {}

    std::atomic<uint32_t> mOwner { 0 };
    void* mHandle;
};

/** Holds an owner mutex (which may be null) for a scope, unlocking on every way out only when its
    own Lock took it. */
class AAX_CScopedOwnerLock
{
public:
    explicit AAX_CScopedOwnerLock (AAX_COwnerMutex* mutex) : mMutex (mutex), mLocked (mutex != nullptr && mutex->Lock()) {}
    ~AAX_CScopedOwnerLock() { if (mLocked) mMutex->Unlock(); }

    AAX_CScopedOwnerLock (const AAX_CScopedOwnerLock&) = delete;
    AAX_CScopedOwnerLock& operator= (const AAX_CScopedOwnerLock&) = delete;

private:
    AAX_COwnerMutex* mMutex;
    bool mLocked;
};
