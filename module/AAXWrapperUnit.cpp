// The framework's AAX wrapper, compiled unmodified.
//
// The wrapper compiles only on Windows or inside the Mac's Objective-C++ unit, which marks itself with
// JUCE_INCLUDED_AAX_IN_MM before including it. This unit takes that mark so that the wrapper (with its
// description function, its effect-parameters and GUI classes and, through the binding library's
// AAX_Exports.cpp, the module's entry points) is built here. The include resolves to the build-tree
// copy of the wrapper's folder made by module/CMakeLists.txt, whose neighbouring utility/ folder holds
// the settings check that leaves AAX switched on.
//
// Its GUI class derives from LockedEffectGUI in place of the library's GUI base, and its answer to the
// host's size query becomes that base's GetViewSizeUnderLock: the two names are redirected for the
// wrapper's text only, after every header that declares them has been read (see LockedEffectGUI.h).
#define JUCE_INCLUDED_AAX_IN_MM 1
#include "LockedEffectGUI.h"

#define AAX_CEffectGUI vorn2::module::LockedEffectGUI
#define GetViewSize GetViewSizeUnderLock
#include "AAX/juce_AAX_Wrapper.cpp"
#undef GetViewSize
#undef AAX_CEffectGUI

static_assert (std::is_base_of_v<vorn2::module::LockedEffectGUI, AAXClasses::JuceAAX_GUI>,
               "the framework's GUI class must answer the size query through the locked base");

#if ! JucePlugin_Build_AAX
 #error "The AAX wrapper was switched off: the build-tree settings check is not the one in use."
#endif
