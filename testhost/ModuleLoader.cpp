/*
 * Opens a module file with dlopen, resolving all its symbols at load time. Looks up each of the
 * seven ACF entry points by name and stores it in the matching function-pointer member. The object
 * owns the library handle and closes it on destruction, so those pointers are usable only while it
 * lives.
 */
#include "ModuleLoader.h"

#include <dlfcn.h>

namespace vorn2::testhost
{
std::unique_ptr<LoadedModule> LoadedModule::Load (const std::string& path, std::string& error)
{
    // RTLD_LOCAL keeps the module's symbols to itself, as a host keeps each plug-in apart.
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load module " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return nullptr;
    }

    // Wrapped before the lookups so that an early return below destroys it and so closes the
    // handle.
    std::unique_ptr<LoadedModule> module (new LoadedModule (handle));
    struct Export { const char* name; void** slot; };
    const Export exports[] = {
        { "ACFGetSDKVersion",     reinterpret_cast<void**> (&module->GetSDKVersion) },
        { "ACFStartup",           reinterpret_cast<void**> (&module->Startup) },
        { "ACFShutdown",          reinterpret_cast<void**> (&module->Shutdown) },
        { "ACFCanUnloadNow",      reinterpret_cast<void**> (&module->CanUnloadNow) },
        { "ACFGetClassFactory",   reinterpret_cast<void**> (&module->GetClassFactory) },
        { "ACFRegisterComponent", reinterpret_cast<void**> (&module->RegisterComponent) },
        { "ACFRegisterPlugin",    reinterpret_cast<void**> (&module->RegisterPlugin) },
    };

    // Stops at the first missing export, naming it in the error.
    for (const auto& e : exports)
    {
        *e.slot = dlsym (handle, e.name);
        if (*e.slot == nullptr)
        {
            error = "module " + path + " lacks the export " + e.name;
            return nullptr;
        }
    }
    return module;
}

LoadedModule::~LoadedModule()
{
    if (mHandle != nullptr)
        dlclose (mHandle);
}

void* LoadedModule::Symbol (const char* name) const { return dlsym (mHandle, name); }
}
