// The framework's VST3 client, compiled unmodified: the factory, the component and edit controller
// around the processor, and the view that embeds the editor in the host's window.
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>

#if ! JucePlugin_Build_VST3
 #error "This unit builds the VST3 binary only."
#endif
