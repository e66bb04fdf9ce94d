/*
 * Implements the module entry points that the exported functions call. Start-up and shut-down
 * install and remove the single host-services wrapper, which tracing reads through a global. The
 * unload check reports the count of live objects. Plug-in registration runs the plug-in's
 * GetEffectDescriptions against a collection built on the host, then hands the host a plug-in
 * definition queried from that collection. The class-factory and component queries only clear
 * their out-pointers, and registration catches every exception, traces it and turns it into a
 * result code.
 */
#include "AAX_Init.h"

#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_Trace.h"
#include "AAX_UIDs.h"
#include "AAX_Version.h"
#include "AAX_VCollection.h"
#include "AAX_VHostServices.h"
#include "CACFUnknown.h"

#include <exception>
#include <memory>

// Acts as a toggle on the global. With a wrapper installed, a non-null host leaves it in place and
// a null host removes and deletes it. With none installed, a null host does nothing and a non-null
// one installs a new wrapper.
acfResult AAXStartup (IACFUnknown* pUnkHost)
{
    if (AAX_IHostServices* installed = AAX_HostServicesGlobal::Get())
    {
        if (pUnkHost != nullptr)
            return ACF_OK; // a second start-up keeps the first wrapper

        AAX_HostServicesGlobal::Set (nullptr);
        delete installed;
        return ACF_OK;
    }

    if (pUnkHost == nullptr)
        return ACF_OK;

    // A throwing constructor frees the half-built wrapper and leaves the global as it was.
    std::unique_ptr<AAX_VHostServices> hostServices (new AAX_VHostServices (pUnkHost));
    // Ownership passes to the global only after construction has succeeded; AAXShutdown or a later
    // start-up with a null host deletes it.
    AAX_HostServicesGlobal::Set (hostServices.release());
    return ACF_OK;
}

acfResult AAXShutdown (IACFUnknown*)
{
    // Cleared before deletion so that nothing traces through a wrapper being torn down.
    AAX_IHostServices* installed = AAX_HostServicesGlobal::Get();
    AAX_HostServicesGlobal::Set (nullptr);
    delete installed;
    return ACF_OK;
}

acfResult AAXGetSDKVersion (acfUInt64* oSDKVersion)
{
    if (oSDKVersion != nullptr)
        *oSDKVersion = kAAX_ReportedSDKVersion;
    return ACF_OK;
}

acfResult AAXCanUnloadNow (IACFUnknown*)
{
    // The live-object count becomes the result, so any live object gives a nonzero result and none
    // left gives 0.
    return (acfResult) CACFUnknown::LiveObjectCount();
}

acfResult AAXGetClassFactory (IACFUnknown*, const acfCLSID&, const acfIID&, void** oFactory)
{
    if (oFactory != nullptr)
        *oFactory = nullptr;
    // No class factory is offered; the out-pointer is nulled first so a caller never reads an
    // unset value.
    return AAX_ERROR_UNIMPLEMENTED;
}

acfResult AAXRegisterComponent (IACFUnknown*, acfUInt32, IACFComponentDefinition** oComponentDefinition)
{
    if (oComponentDefinition != nullptr)
        *oComponentDefinition = nullptr;
    return ACF_OK;
}

AAX_Result AAXRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** oPluginDefinition)
{
    try
    {
        AAX_VCollection collection (pUnkHost);
        AAX_CheckedResult result;

        // Without a host collection the description code would have nothing to describe into (and
        // would dereference the null maps it gets back): refuse before it runs.
        if (collection.GetIUnknown() == nullptr)
        {
            if (oPluginDefinition != nullptr)
                *oPluginDefinition = nullptr;
            result = AAX_ERROR_NULL_OBJECT;
        }

        // Runs the plug-in's own description code, which describes its effects into this
        // collection.
        result = GetEffectDescriptions (&collection);

        void* definition = nullptr;
        if (oPluginDefinition != nullptr)
            *oPluginDefinition = nullptr;
        // The host's collection object doubles as the plug-in definition, and the reference this
        // query adds is the one handed on below.
        const acfResult queryResult = collection.GetIUnknown()->QueryInterface (IID_IACFPluginDefinition, &definition);
        if (queryResult != ACF_OK || definition == nullptr)
        {
            if (definition != nullptr && queryResult == ACF_OK)
                static_cast<IACFUnknown*> (definition)->Release();
            result = AAX_ERROR_NULL_OBJECT;
        }

        // The reference the query took is the host's from here on.
        if (oPluginDefinition != nullptr)
            *oPluginDefinition = static_cast<IACFPluginDefinition*> (definition);
        else
            static_cast<IACFUnknown*> (definition)->Release();

        return AAX_SUCCESS;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        AAX_Trace (AAX_eTracePriority_Failure, "AAXRegisterPlugin exception caught: %s", error.What().c_str());
        return error.Code();
    }
    catch (const AAX::Exception::Any& error)
    {
        AAX_Trace (AAX_eTracePriority_Failure, "AAXRegisterPlugin exception caught: %s", error.What().c_str());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (const std::exception& error)
    {
        AAX_Trace (AAX_eTracePriority_Failure, "AAXRegisterPlugin exception caught: %s", error.what());
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
    catch (...)
    {
        AAX_Trace (AAX_eTracePriority_Failure, "AAXRegisterPlugin exception caught: unknown");
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}
