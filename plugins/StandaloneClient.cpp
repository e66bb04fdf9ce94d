// The framework's standalone application, compiled unmodified: one window holding the editor, the
// processor between the sound system's input and output (ALSA or JACK through the framework's device
// layer), and the audio settings dialog.
#include <juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp>

#if ! JucePlugin_Build_Standalone
 #error "This unit builds the standalone application only."
#endif
