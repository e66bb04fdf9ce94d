// ACFPtr: the owner of one reference to a component interface.
#pragma once

#include "AAX_UIDs.h"
#include "ACFUnknown.h"

#include <utility>

/** Holds one reference to a component interface and releases it when reset or destroyed.
    Construction from a raw pointer either adopts the caller's reference (ACFPtr<T>::adopt) or takes a
    new one (ACFPtr<T>::addRef). Query results go straight into the holder through QueryFrom. */
template <class T>
class ACFPtr
{
public:
    ACFPtr() noexcept = default;
    ~ACFPtr() { Reset(); }

    ACFPtr (const ACFPtr&) = delete;
    ACFPtr& operator= (const ACFPtr&) = delete;

    ACFPtr (ACFPtr&& other) noexcept : mPtr (other.mPtr) { other.mPtr = nullptr; }
    ACFPtr& operator= (ACFPtr&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            mPtr = other.mPtr;
            other.mPtr = nullptr;
        }
        return *this;
    }

    /** Takes over a reference the caller already owns. */
    static ACFPtr adopt (T* p) noexcept { ACFPtr r; r.mPtr = p; return r; }

    /** Takes a new reference on p (if not null). */
    static ACFPtr addRef (T* p) noexcept
    {
        ACFPtr r;
        r.mPtr = p;
        if (p != nullptr)
            p->AddRef();
        return r;
    }

    /** Queries source for iid into this holder (releasing what it held). Answers the query's result;
        on failure the holder is null. A null source answers ACF_E_POINTER. */
    template <class Source>
    acfResult QueryFrom (Source* source, const acfIID& iid)
    {
        Reset();
        if (source == nullptr)
            return ACF_E_POINTER;

        void* p = nullptr;
        const acfResult result = source->QueryInterface (iid, &p);
        if (ACF_SUCCEEDED (result))
            mPtr = static_cast<T*> (p);
        else
            mPtr = nullptr; // a failed query's out-pointer is not trusted
        return result;
    }

    /** The address of the raw pointer, for host calls that hand out one reference. Releases what the
        holder held first. */
    void** Out() noexcept { Reset(); return reinterpret_cast<void**> (&mPtr); }

    /** Releases the reference (if any) and clears the holder. */
    void Reset() noexcept
    {
        if (T* p = std::exchange (mPtr, nullptr))
            p->Release();
    }

    /** Clears the holder without releasing: the caller now owns the reference. */
    T* Detach() noexcept { return std::exchange (mPtr, nullptr); }

    T* Get() const noexcept { return mPtr; }
    T* operator->() const noexcept { return mPtr; }
    explicit operator bool() const noexcept { return mPtr != nullptr; }

private:
    T* mPtr = nullptr;
};

/** The host's component factory, held: empty when host is null or does not give out a factory. A
    host that answers the query with success yet hands out nothing throws ACF_E_POINTER; whatever the
    caller already holds is released on unwind. */
inline ACFPtr<IACFComponentFactory> ACFQueryComponentFactory (IACFUnknown* host)
{
    ACFPtr<IACFComponentFactory> factory;
    if (host == nullptr || ACF_FAILED (factory.QueryFrom (host, IID_IACFComponentFactory)))
        return factory;

    if (! factory)
        throw ACF_E_POINTER;

    return factory;
}
