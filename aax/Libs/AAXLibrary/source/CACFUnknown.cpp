/*
 * Base of this module's ACF objects. It counts references through an inner unknown that forwards
 * to its owner, and deletes the object on its final release. A module-wide atomic tracks how many
 * objects are alive. At this level QueryInterface answers only IID_IACFUnknown, returning the
 * inner unknown with a reference added.
 */
#include "CACFUnknown.h"

#include "AAX_UIDs.h"

namespace
{
    std::atomic<acfUInt32> gLiveObjectCount { 0 };
}

CACFUnknown::CACFUnknown() : mOuterUnknown (nullptr), mPrivateUnknown (this)
{
    // No object of this module is aggregated into another: the outer unknown is our own.
    mOuterUnknown = &mPrivateUnknown;
    // The count rises here and falls in the destructor, so LiveObjectCount is nonzero while any
    // object of the module still exists.
    gLiveObjectCount.fetch_add (1, std::memory_order_acq_rel);
}

CACFUnknown::~CACFUnknown()
{
    gLiveObjectCount.fetch_sub (1, std::memory_order_acq_rel);
}

acfUInt32 CACFUnknown::LiveObjectCount() noexcept { return gLiveObjectCount.load (std::memory_order_acquire); }

acfResult CACFUnknown::OnFinalConstruct() { return ACF_OK; }
void CACFUnknown::OnFinalRelease() {}
void CACFUnknown::DeleteSelf() { delete this; }

acfResult CACFUnknown::InternalQueryInterface (const acfIID& iid, void** ppOut)
{
    *ppOut = nullptr;

    // Any other IID fails with ACF_E_NOINTERFACE and *ppOut left null.
    if (iid == IID_IACFUnknown)
    {
        *ppOut = &mPrivateUnknown;
        mPrivateUnknown.AddRef();
        return ACF_OK;
    }

    return ACF_E_NOINTERFACE;
}

acfUInt32 CACFUnknown::InternalAddRef()
{
    // Returns the new count; relaxed ordering is enough for an increment, because the caller
    // already holds a reference.
    return (acfUInt32) (mRefCount.fetch_add (1, std::memory_order_relaxed) + 1);
}

acfUInt32 CACFUnknown::InternalRelease()
{
    // acq_rel: the Release that reaches 0 sees every write made under the other references.
    const int32_t newCount = mRefCount.fetch_sub (1, std::memory_order_acq_rel) - 1;
    if (newCount == 0)
    {
        // The hook runs before deletion, while the object is still whole.
        OnFinalRelease();
        DeleteSelf();
    }
    return (acfUInt32) newCount;
}

acfResult CACFUnknown::PrivateUnknown::QueryInterface (const acfIID& iid, void** ppOut) { return mOwner->InternalQueryInterface (iid, ppOut); }
acfUInt32 CACFUnknown::PrivateUnknown::AddRef() { return mOwner->InternalAddRef(); }
acfUInt32 CACFUnknown::PrivateUnknown::Release() { return mOwner->InternalRelease(); }
