// Read by the framework's LV2 client, where the framework's own build would write the plug-in's URI.
// JucePlugin_LV2URI comes from the compiler's command line instead (cmake/PluginIdentity.cmake): the
// framework's settings check, read before this header, would otherwise have set it to the plug-in's name.
#pragma once

#ifndef JucePlugin_LV2URI
 #error "JucePlugin_LV2URI must be given to the compiler (see cmake/PluginIdentity.cmake)."
#endif
