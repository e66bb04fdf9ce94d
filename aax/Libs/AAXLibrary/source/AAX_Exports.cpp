// The module's exported entry points. This file is included, once, by the translation unit that defines
// the plug-in's GetEffectDescriptions; it is not compiled on its own. The exports have C linkage and
// default visibility; GetEffectDescriptions keeps C++ linkage.
#include "AAX_Exception.h"
#include "AAX_Init.h"

#if defined (_WIN32)
 #define AAX_EXPORT_FUNCTION extern "C" __declspec (dllexport)
#else
 #define AAX_EXPORT_FUNCTION extern "C" __attribute__ ((visibility ("default")))
#endif

AAX_EXPORT_FUNCTION acfResult ACFRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition)
{
    return AAX::Guarded ([&] { return AAXRegisterPlugin (pUnkHost, ppPluginDefinition); }, ACF_E_UNEXPECTED);
}

AAX_EXPORT_FUNCTION acfResult ACFRegisterComponent (IACFUnknown* pUnkHost, acfUInt32 index, IACFComponentDefinition** ppComponentDefinition)
{
    return AAXRegisterComponent (pUnkHost, index, ppComponentDefinition);
}

AAX_EXPORT_FUNCTION acfResult ACFGetClassFactory (IACFUnknown* pUnkHost, const acfCLSID& clsid, const acfIID& iid, void** ppOut)
{
    return AAXGetClassFactory (pUnkHost, clsid, iid, ppOut);
}

AAX_EXPORT_FUNCTION acfResult ACFCanUnloadNow (IACFUnknown* pUnkHost)
{
    return AAXCanUnloadNow (pUnkHost);
}

AAX_EXPORT_FUNCTION acfResult ACFStartup (IACFUnknown* pUnkHost)
{
    return AAX::Guarded ([&] { return AAXStartup (pUnkHost); }, ACF_E_UNEXPECTED);
}

AAX_EXPORT_FUNCTION acfResult ACFShutdown (IACFUnknown* pUnkHost)
{
    return AAX::Guarded ([&] { return AAXShutdown (pUnkHost); }, ACF_E_UNEXPECTED);
}

AAX_EXPORT_FUNCTION acfResult ACFGetSDKVersion (acfUInt64* oSDKVersion)
{
    return AAXGetSDKVersion (oSDKVersion);
}

#undef AAX_EXPORT_FUNCTION
