// The registry of an effect's host parameters: registration order is the host's index order.
#pragma once

#include "AAX.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AAX_IParameter;
class AAX_IAutomationDelegate;

/** Owns the host parameters of one effect instance, in registration order, and finds them by
    identifier or index. Every parameter registered is connected to the automation delegate set
    before it. No locks: registration and removal happen at (un)initialisation, lookups on the host
    threads that call the effect-parameters operations. */
class AAX_CParameterRegistry
{
public:
    AAX_CParameterRegistry() = default;
    ~AAX_CParameterRegistry();

    AAX_CParameterRegistry (const AAX_CParameterRegistry&) = delete;
    AAX_CParameterRegistry& operator= (const AAX_CParameterRegistry&) = delete;

    /** The delegate (not owned) connected to parameters registered from now on. */
    void SetAutomationDelegate (AAX_IAutomationDelegate* automationDelegate);

    /** Takes ownership of parameter and connects it to the automation delegate. A null parameter,
        or one whose identifier is already registered, is ignored: it is neither added nor deleted,
        the caller keeps it. */
    void AddParameter (AAX_IParameter* parameter);

    /** The parameter with this identifier (byte-wise), or null (also for a null identifier). */
    AAX_IParameter* GetParameter (AAX_CParamID identifier) const;

    /** The parameter at this index, or null when the index is out of range. */
    AAX_IParameter* GetParameter (int32_t index) const;

    /** The name the framework's wrapper uses for the lookup by identifier. */
    AAX_IParameter* GetParameterByID (AAX_CParamID identifier) const { return GetParameter (identifier); }

    /** The index of the first parameter whose identifier equals identifier, or -1. */
    int32_t GetParameterIndex (AAX_CParamID identifier) const;

    int32_t NumParameters() const;

    /** Deletes every parameter (each unregisters from the automation delegate), then empties the
        registry. */
    void RemoveAllParameters();

private:
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    std::vector<AAX_IParameter*> mParameterList;
    std::map<std::string, AAX_IParameter*> mParameterMap;
};

/** The registry under the name the framework's wrapper knows. */
using AAX_CParameterManager = AAX_CParameterRegistry;
