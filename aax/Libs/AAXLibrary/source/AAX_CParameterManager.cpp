/*
 * Keeps a registry that owns parameters, indexed by identifier through a map and by insertion
 * order through a list. AddParameter skips null and duplicate identifiers, gives each new
 * parameter the current automation delegate, and then appends it. Lookup by ID uses the map,
 * lookup by index uses the list, and GetParameterIndex scans the list. The registry deletes every
 * parameter it holds in RemoveAllParameters, which the destructor calls.
 */
#include "AAX_CParameterManager.h"

#include "AAX_IParameter.h"

#include <cstring>

AAX_CParameterRegistry::~AAX_CParameterRegistry()
{
    RemoveAllParameters();
}

void AAX_CParameterRegistry::SetAutomationDelegate (AAX_IAutomationDelegate* automationDelegate)
{
    // Only parameters added after this call receive the new delegate; those already registered
    // keep the one they were given.
    mAutomationDelegate = automationDelegate;
}

void AAX_CParameterRegistry::AddParameter (AAX_IParameter* parameter)
{
    if (parameter == nullptr)
        return;

    const char* identifier = parameter->Identifier();
    std::string key (identifier != nullptr ? identifier : "");

    // A duplicate is ignored without deletion, so the caller still owns the rejected parameter.
    if (mParameterMap.count (key) != 0)
        return;

    // Reserve room first so that, once the parameter is connected to the host, entering it can no
    // longer fail half-way.
    mParameterList.reserve (mParameterList.size() + 1);
    auto inserted = mParameterMap.emplace (std::move (key), parameter).first;

    try
    {
        parameter->SetAutomationDelegate (mAutomationDelegate);
    }
    catch (...)
    {
        mParameterMap.erase (inserted);   // not registered: the caller keeps the parameter
        throw;
    }

    mParameterList.push_back (parameter);
}

AAX_IParameter* AAX_CParameterRegistry::GetParameter (AAX_CParamID identifier) const
{
    if (identifier == nullptr)
        return nullptr;

    auto found = mParameterMap.find (identifier);
    return found != mParameterMap.end() ? found->second : nullptr;
}

AAX_IParameter* AAX_CParameterRegistry::GetParameter (int32_t index) const
{
    // Out-of-range indices such as -1 or NumParameters() give null.
    if (index < 0 || (size_t) index >= mParameterList.size())
        return nullptr;

    return mParameterList[(size_t) index];
}

int32_t AAX_CParameterRegistry::GetParameterIndex (AAX_CParamID identifier) const
{
    if (identifier == nullptr)
        return -1;

    // Compares by string content and returns the position in insertion order.
    for (size_t i = 0; i < mParameterList.size(); ++i)
    {
        const char* own = mParameterList[i]->Identifier();

        if (own != nullptr && std::strcmp (own, identifier) == 0)
            return (int32_t) i;
    }

    return -1;
}

int32_t AAX_CParameterRegistry::NumParameters() const
{
    return (int32_t) mParameterList.size();
}

void AAX_CParameterRegistry::RemoveAllParameters()
{
    // Empty the registry before deleting, so that nothing can reach a parameter being deleted.
    std::vector<AAX_IParameter*> parameters;
    parameters.swap (mParameterList);
    mParameterMap.clear();

    for (auto* parameter : parameters)
        delete parameter;
}
