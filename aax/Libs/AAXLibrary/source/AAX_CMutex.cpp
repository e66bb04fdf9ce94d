/*
 * Wraps a platform mutex handle and records the ID of the thread holding it. Lock refuses
 * recursive acquisition instead of blocking. Unlock ignores calls from threads that do not hold
 * the lock. Create returns null when no handle can be made.
 */
#include "AAX_CMutex.h"

#include "Win32StandIn.h"

namespace win32 = vorn2::win32;

std::unique_ptr<AAX_COwnerMutex> AAX_COwnerMutex::Create()
{
    win32::MutexHandle handle = win32::CreateMutex();

    if (handle == nullptr)
        return nullptr;

    return std::unique_ptr<AAX_COwnerMutex> (new AAX_COwnerMutex (handle));
}

AAX_COwnerMutex::~AAX_COwnerMutex()
{
    win32::CloseHandle (mHandle);
}

bool AAX_COwnerMutex::Lock()
{
    // Lock returns false both on recursion and on a failed wait, so true means this call took the
    // lock.
    const uint32_t self = win32::GetCurrentThreadId();

    // Only this thread can have stored its own ID, so this test cannot be fooled by another holder.
    if (mOwner.load (std::memory_order_acquire) == self)
        return false;

    if (win32::WaitForSingleObject (mHandle, win32::kInfinite) != win32::kWaitObject0)
        return false;

    mOwner.store (self, std::memory_order_release);
    return true;
}

void AAX_COwnerMutex::Unlock()
{
    if (mOwner.load (std::memory_order_acquire) != win32::GetCurrentThreadId())
        return;

    // The owner is cleared before release; clearing it afterwards could wipe the ID that a newly
    // woken thread has just stored.
    mOwner.store (0, std::memory_order_release);
    win32::ReleaseMutex (mHandle);
}
