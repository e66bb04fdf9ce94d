/*
 * Constructs host objects with their host references counted, and answers interface queries from a
 * table of offered pointers.
 */
#include "HostObject.h"

#include <utility>

namespace vorn2::testhost
{
HostObject::HostObject (std::string kind, int hostReferences)
    : mKind (std::move (kind)), mRefs (hostReferences), mHostRefs (hostReferences)
{
}

acfResult HostObject::AnswerQuery (const acfIID& iid, void** ppOut, std::initializer_list<Answer> answers) noexcept
{
    if (ppOut == nullptr)
        return ACF_E_POINTER;

    for (const auto& answer : answers)
    {
        if (answer.offered && answer.iid == iid && answer.pointer != nullptr)
        {
            // The query's reference raises only mRefs, so it counts toward ModuleReferences.
            AddRefImpl();
            *ppOut = answer.pointer;
            return ACF_OK;
        }
    }

    *ppOut = nullptr;
    return ACF_E_NOINTERFACE;
}
}
