// The framework's AAX wrapper, compiled unmodified.
//
// The wrapper compiles only on Windows or inside the Mac's Objective-C++ unit, which marks itself with
// JUCE_INCLUDED_AAX_IN_MM before including it. This unit takes that mark so that the wrapper (with its
// description function, its effect-parameters and GUI classes and, through the binding library's
// AAX_Exports.cpp, the module's entry points) is built here. The include resolves to the build-tree
// copy of the wrapper's folder made by module/CMakeLists.txt, whose neighbouring utility/ folder holds
// the settings check that leaves AAX switched on.
#define JUCE_INCLUDED_AAX_IN_MM 1
#include "AAX/juce_AAX_Wrapper.cpp"

#if ! JucePlugin_Build_AAX
 #error "The AAX wrapper was switched off: the build-tree settings check is not the one in use."
#endif
