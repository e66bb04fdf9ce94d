// The module's entry work: what the seven exported functions of AAX_Exports.cpp call.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

class AAX_ICollection;

/** The plug-in's description function: describes its effects through the collection. Answers 0 when
    the effect was described, any other code to refuse registration. Defined by the plug-in (the
    framework's AAX wrapper in this system). */
AAX_Result GetEffectDescriptions (AAX_ICollection* inCollection);

/** Installs the host-services wrapper over a host (a second start-up keeps the first wrapper), or removes
    it when the host is null. Throws what building the wrapper throws; the export catches. */
acfResult AAXStartup (IACFUnknown* pUnkHost);
/** Removes the installed host-services wrapper, if any. */
acfResult AAXShutdown (IACFUnknown* pUnkHost);
/** Writes the SDK version 0x00000204013449E0. */
acfResult AAXGetSDKVersion (acfUInt64* oSDKVersion);
/** The number of live component objects; 0 means the module may be unloaded. */
acfResult AAXCanUnloadNow (IACFUnknown* pUnkHost);
/** The module offers no class factory: null and AAX_ERROR_UNIMPLEMENTED. */
acfResult AAXGetClassFactory (IACFUnknown* pUnkHost, const acfCLSID& iClsid, const acfIID& iIid, void** oFactory);
/** The module registers no stand-alone components: null and 0. */
acfResult AAXRegisterComponent (IACFUnknown* pUnkHost, acfUInt32 iIndex, IACFComponentDefinition** oComponentDefinition);
/** Wraps the host's collection, runs GetEffectDescriptions through it and hands the host its plug-in
    definition. Catches everything: answers 0, the refusing code, AAX_ERROR_NULL_OBJECT or
    AAX_ERROR_UNKNOWN_EXCEPTION. */
AAX_Result AAXRegisterPlugin (IACFUnknown* pUnkHost, IACFPluginDefinition** oPluginDefinition);
