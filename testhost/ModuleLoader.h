// Loads a module with dlopen and resolves its seven exported entry points.
#pragma once

#include <ACFUnknown.h>

#include <memory>
#include <string>

namespace vorn2::testhost
{
    class LoadedModule
    {
    public:
        using GetSDKVersionFn     = acfResult (*) (acfUInt64*);
        using StartupFn           = acfResult (*) (IACFUnknown*);
        using ShutdownFn          = acfResult (*) (IACFUnknown*);
        using CanUnloadNowFn      = acfResult (*) (IACFUnknown*);
        using GetClassFactoryFn   = acfResult (*) (IACFUnknown*, const acfCLSID&, const acfIID&, void**);
        using RegisterComponentFn = acfResult (*) (IACFUnknown*, acfUInt32, IACFComponentDefinition**);
        using RegisterPluginFn    = acfResult (*) (IACFUnknown*, IACFPluginDefinition**);

        /** Loads the module; null with a one-line reason in error when it cannot be loaded or lacks an export. */
        static std::unique_ptr<LoadedModule> Load (const std::string& path, std::string& error);
        ~LoadedModule();

        LoadedModule (const LoadedModule&) = delete;
        LoadedModule& operator= (const LoadedModule&) = delete;

        /** Any other symbol of the module (for test modules with a script entry), or null. */
        void* Symbol (const char* name) const;

        GetSDKVersionFn GetSDKVersion = nullptr;
        StartupFn Startup = nullptr;
        ShutdownFn Shutdown = nullptr;
        CanUnloadNowFn CanUnloadNow = nullptr;
        GetClassFactoryFn GetClassFactory = nullptr;
        RegisterComponentFn RegisterComponent = nullptr;
        RegisterPluginFn RegisterPlugin = nullptr;

    private:
        explicit LoadedModule (void* handle) : mHandle (handle) {}
        void* mHandle;
    };
}
