// HostObject: the reference bookkeeping every object of the test host shares.
#pragma once

#include <ACFUnknown.h>

#include <atomic>
#include <initializer_list>
#include <string>

namespace vorn2::testhost
{
    /** Counts the references to one host object. The host's own references (hostRefs) are counted apart
        from those handed to the module, so that the host can tell at any time whether the module still
        holds any. Objects are owned by their session and never delete themselves. */
    class HostObject
    {
    public:
        explicit HostObject (std::string kind, int hostReferences);
        virtual ~HostObject() = default;

        HostObject (const HostObject&) = delete;
        HostObject& operator= (const HostObject&) = delete;

        const std::string& Kind() const noexcept { return mKind; }
        int References() const noexcept { return mRefs.load(); }
        int HostReferences() const noexcept { return mHostRefs.load(); }
        /** References the module holds (negative when it released more than it took). */
        int ModuleReferences() const noexcept { return References() - HostReferences(); }

        /** The host keeps a reference of its own (e.g. to an object the module added to a collection). */
        void HostRetain() noexcept { mRefs.fetch_add (1); mHostRefs.fetch_add (1); }

    protected:
        acfUInt32 AddRefImpl() noexcept { return (acfUInt32) (mRefs.fetch_add (1) + 1); }
        acfUInt32 ReleaseImpl() noexcept { return (acfUInt32) (mRefs.fetch_sub (1) - 1); }

        struct Answer
        {
            const acfIID& iid;
            void* pointer;
            bool offered;
        };

        /** Answers a query from a table: the first offered entry with the ID wins, with one more
            reference. Anything else: null and ACF_E_NOINTERFACE. */
        acfResult AnswerQuery (const acfIID& iid, void** ppOut, std::initializer_list<Answer> answers) noexcept;

    private:
        std::string mKind;
        std::atomic<int> mRefs;
        std::atomic<int> mHostRefs;
    };
}

/** Defines AddRef and Release of a host object over its HostObject part. */
#define VORN2_HOST_OBJECT_REFCOUNT()                                           \
    acfUInt32 ACFMETHODCALLTYPE AddRef() override { return AddRefImpl(); }    \
    acfUInt32 ACFMETHODCALLTYPE Release() override { return ReleaseImpl(); }
