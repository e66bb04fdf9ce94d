// The framework's VST3 client: the factory, the component and edit controller around the processor,
// and the view that embeds the editor in the host's window. It is the framework's wrapper with a few
// checked changes to how it reads a host's state (CheckedVST3Client.cmake writes the copy compiled
// here), so that a state's claimed sizes never take a read past the bytes the host gave.
#include "VST3PrivateState.h"

#include "CheckedVST3Wrapper.cpp"

#if ! JucePlugin_Build_VST3
 #error "This unit builds the VST3 binary only."
#endif
