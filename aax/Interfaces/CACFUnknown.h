// CACFUnknown: reference counting and interface queries for every component object the module hands
// to the host, and the module-wide count of live objects.
#pragma once

#include "ACFUnknown.h"

#include <atomic>

/** The implementation base of the module's component objects. A component class derives first from
    its host-visible interface chain (ending in IACFUnknown) and second from CACFUnknown, and routes its
    three IACFUnknown operations to the outer unknown (ACF_DECLARE_STANDARD_UNKNOWN does that).
    The object starts with count 0; the host's references keep it alive; the Release that brings the
    count to 0 deletes it. Counts change only atomically, so references may be taken and dropped on
    any thread. */
class CACFUnknown
{
public:
    CACFUnknown();
    virtual ~CACFUnknown();

    CACFUnknown (const CACFUnknown&) = delete;
    CACFUnknown& operator= (const CACFUnknown&) = delete;

    /** Called after construction by whoever builds the object; answers 0. */
    virtual acfResult OnFinalConstruct();
    /** Called when the count reaches 0, before deletion; does nothing. */
    virtual void OnFinalRelease();
    /** Deletes the object through its virtual destructor. */
    virtual void DeleteSelf();
    /** Out-pointer null; the IACFUnknown ID answers the private unknown (with a reference), anything
        else ACF_E_NOINTERFACE. Component classes extend it with their own IDs. */
    virtual acfResult InternalQueryInterface (const acfIID& iid, void** ppOut);
    /** Adds one reference; answers the new count. */
    virtual acfUInt32 InternalAddRef();
    /** Drops one reference; at 0 calls OnFinalRelease and DeleteSelf. Answers the new count. */
    virtual acfUInt32 InternalRelease();

    /** The unknown to which the object's IACFUnknown operations are delegated. */
    IACFUnknown* GetOuterUnknown() const noexcept { return mOuterUnknown; }
    /** The object's own IACFUnknown (the answer to an IACFUnknown query). */
    IACFUnknown* GetPrivateUnknown() noexcept { return &mPrivateUnknown; }

    /** The current reference count (for tests and diagnostics). */
    int32_t GetRefCount() const noexcept { return mRefCount.load(); }

    /** The number of CACFUnknown objects alive in the module. */
    static acfUInt32 LiveObjectCount() noexcept;

    /** The nested unknown whose three operations call the owner's internal ones. */
    class PrivateUnknown : public IACFUnknown
    {
    public:
        explicit PrivateUnknown (CACFUnknown* owner) noexcept : mOwner (owner) {}
        virtual ~PrivateUnknown() = default;

        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        acfUInt32 ACFMETHODCALLTYPE AddRef() override;
        acfUInt32 ACFMETHODCALLTYPE Release() override;

    private:
        CACFUnknown* mOwner;
    };

private:
    std::atomic<int32_t> mRefCount { 0 };
    IACFUnknown* mOuterUnknown;
    PrivateUnknown mPrivateUnknown;
};

/** Defines the three IACFUnknown operations of a component class so that they reach the outer unknown
    of its CACFUnknown part. Put it in the class that joins an interface chain with CACFUnknown. */
#define ACF_DECLARE_STANDARD_UNKNOWN()                                                              \
    acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override           \
    { return CACFUnknown::GetOuterUnknown()->QueryInterface (iid, ppOut); }                         \
    acfUInt32 ACFMETHODCALLTYPE AddRef() override { return CACFUnknown::GetOuterUnknown()->AddRef(); } \
    acfUInt32 ACFMETHODCALLTYPE Release() override { return CACFUnknown::GetOuterUnknown()->Release(); }

/** Answers a query for one of a component class's own IDs: stores the object seen as its first base and
    adds a reference through it. Use inside InternalQueryInterface overrides. */
template <class FirstBase, class Object>
inline acfResult ACFAnswerOwnInterface (Object* self, void** ppOut)
{
    FirstBase* asBase = static_cast<FirstBase*> (self);
    *ppOut = asBase;
    asBase->AddRef();
    return ACF_OK;
}
