# Makes the build's copy of the framework's LV2 client (SOURCE, the installed juce_LV2_Client.cpp) at
# OUTPUT, with the play head replaced by Vorn2's (LV2PlayHead.h), which carries the host's position
# forward between the host's updates and reads it from whichever fields the host sends, with a host's
# state checked (LV2StateText.h) before the framework decodes it, with the choices' scale points
# written in the parameter's own units, the units of its range and of the values hosts send, with each
# parameter's ID as its symbol, with the parameters the plug-in changed looked for only when it changed one (LV2ChangedParameters.h), with
# the UI telling a host that resizes it the size the editor took, and with the bundle's second, mono
# plug-in (its own block below).
#
# Every change names the exact text it replaces; each text must occur exactly once, or the build
# stops here: a framework whose client reads differently needs this step looked at again.
foreach(variable SOURCE OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "PatchLV2Client.cmake: ${variable} is not given.")
    endif()
endforeach()

file(READ "${SOURCE}" text)

function(vorn2_replace_once from to)
    string(FIND "${text}" "${from}" first)
    if(first EQUAL -1)
        message(FATAL_ERROR "PatchLV2Client.cmake: '${from}' is not in ${SOURCE}.")
    endif()
    string(LENGTH "${from}" length)
    math(EXPR after "${first} + ${length}")
    string(SUBSTRING "${text}" ${after} -1 rest)
    string(FIND "${rest}" "${from}" second)
    if(NOT second EQUAL -1)
        message(FATAL_ERROR "PatchLV2Client.cmake: '${from}' occurs more than once in ${SOURCE}.")
    endif()
    string(REPLACE "${from}" "${to}" replaced "${text}")
    set(text "${replaced}" PARENT_SCOPE)
endfunction()

# The record of the plug-in's own parameter changes is declared after the framework's flag cache it
# holds, before the parameter storage that keeps one ...
vorn2_replace_once("#include <juce_audio_processors/utilities/juce_FlagCache.h>\n"
"#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include \"LV2ChangedParameters.h\"\n")

# ... and the storage keeps it in place of the bare cache, which it walked in full at every block's end.
vorn2_replace_once("    FlaggedFloatCache<3> stateCache { (size_t) legacyParameters.getNumParameters() };\n"
                   "    ::vorn2::plugins::LV2ChangedParameters<FlaggedFloatCache<3>> stateCache { (size_t) legacyParameters.getNumParameters() };\n")

# Vorn2's play head and state check are declared just before the plug-in instance that uses them,
# outside the framework's namespaces.
vorn2_replace_once("class LV2PluginInstance : private AudioProcessorListener\n"
"} // namespace lv2_client
} // namespace juce

#include \"LV2PlayHead.h\"
#include \"LV2StateText.h\"

namespace juce
{
namespace lv2_client
{

class LV2PluginInstance : private AudioProcessorListener\n")

# The instance holds Vorn2's play head in place of the framework's ...
vorn2_replace_once("    PlayHead playHead;\n"
                   "    ::vorn2::plugins::LV2PlayHead playHead;\n")

# ... and starts each block by running the position on, where the framework's forgot it.
vorn2_replace_once("        playHead.invalidate();\n"
                   "        playHead.beginBlock (numSteps);\n")

# A state from the host is checked before the framework decodes it: the framework sizes its buffer by
# the length written at the start of the text, whatever it says.
vorn2_replace_once("        String text (static_cast<const char*> (data), (size_t) size);\n"
"        if (! ::vorn2::plugins::isWellFormedStateText (static_cast<const char*> (data), size))
            return LV2_STATE_ERR_UNKNOWN;

        String text (static_cast<const char*> (data), (size_t) size);\n")

# The Turtle writer gives each choice's scale point its normalised value (0, 0.125, ... for nine
# choices) while the parameter's range, its default and what a host sends are in the parameter's own
# units (0 to 8): the labels would name the wrong values.
vorn2_replace_once("                          \"\\t\\trdf:value \" << value << \" ;\\n\"\n"
"                          \"\\t\\trdf:value \" << [&] (float normalised)
                          {
                              if (auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param))
                                  return ranged->convertFrom0to1 (normalised);

                              return normalised;
                          } (value) << \" ;\\n\"\n")

# Each parameter's symbol is its ID. Without one, a host derives a symbol from the parameter's URI:
# from a URN, the whole of it after the scheme ("morvenlabs_vorn2_FlushGain"), which is what a user
# would have to type to set it by name (jalv -c SYMBOL=VALUE). An ID that is not a valid symbol is
# left without one rather than written wrong.
vorn2_replace_once("                  \"\\trdfs:label \\\"\" << param.getName (1024) << \"\\\" ;\\n\";\n"
"                  \"\\trdfs:label \\\"\" << param.getName (1024) << \"\\\" ;\\n\";

            if (auto* vorn2WithId = dynamic_cast<const HostedAudioProcessorParameter*> (&param))
            {
                const auto vorn2Symbol = vorn2WithId->getParameterID();
                const auto vorn2IsSymbol = vorn2Symbol.isNotEmpty()
                                        && ! CharacterFunctions::isDigit (vorn2Symbol[0])
                                        && vorn2Symbol.containsOnly (\"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_\");

                if (vorn2IsSymbol)
                    os << \"\\tlv2:symbol \\\"\" << vorn2Symbol << \"\\\" ;\\n\";
            }\n")

# A host that resizes the UI gets the editor's answer: the editor keeps its fixed aspect, so the size it
# takes inside the host's size differs from it (it may be taller than the host's window, cut off at the
# bottom); the UI asks the host for the editor's size, as it does when the editor resizes itself.
vorn2_replace_once("        const ScopedValueSetter<bool> scope (hostRequestedResize, true);
        setSize (width, height);
        return 0;\n"
"        {
            const ScopedValueSetter<bool> scope (hostRequestedResize, true);
            setSize (width, height);
        }

        if (const auto taken = getSizeToContainChild(); taken.getWidth() != getWidth() || taken.getHeight() != getHeight())
            requestResize();

        return 0;\n")

# --- The mono plug-in ----------------------------------------------------------------------------------
# LV2 has no layout negotiation: a plug-in's ports are fixed in its Turtle. The bundle therefore holds a
# second plug-in, VORN2_LV2_MONO_URI ("Vorn2 Mono"), with one audio input and one output, beside the
# stereo one. Both share the binary, the parameters (their URIs stay formed from the stereo plug-in's
# URI, so automation and a saved state mean the same in both), the state key and the window.
# LV2Client.cpp hands out its descriptor as lv2_descriptor (1); the changes below make an instance of
# it a mono processor and describe it in the Turtle files.

# A processor can be made with a given number of channels on its main buses (0: its own default),
# set before the instance prepares it; whoever asks checks that the processor took them.
vorn2_replace_once("    static std::unique_ptr<AudioProcessor> createProcessorInstance()\n"
                   "    static std::unique_ptr<AudioProcessor> createProcessorInstance (int vorn2Channels = 0)\n")

vorn2_replace_once("        result->enableAllBuses();\n       #endif\n"
"        result->enableAllBuses();
       #endif

        if (vorn2Channels > 0)
        {
            auto layout = result->getBusesLayout();

            if (! layout.inputBuses.isEmpty() && ! layout.outputBuses.isEmpty())
            {
                layout.inputBuses.getReference (0) = AudioChannelSet::canonicalChannelSet (vorn2Channels);
                layout.outputBuses.getReference (0) = AudioChannelSet::canonicalChannelSet (vorn2Channels);
                result->setBusesLayout (layout);
            }
        }
")

vorn2_replace_once("                       LV2_URID_Map mapFeatureIn)
        : mapFeature (mapFeatureIn),\n"
"                       LV2_URID_Map mapFeatureIn,
                       int vorn2Channels = 0)
        : processor (createProcessorInstance (vorn2Channels)),
          mapFeature (mapFeatureIn),\n")

vorn2_replace_once("    void activate() {}\n"
"    void activate() {}

    bool vorn2HasChannels (int channels) const noexcept
    {
        return processor->getTotalNumInputChannels() == channels && processor->getTotalNumOutputChannels() == channels;
    }\n")

# The descriptor a host instantiates says which of the two plug-ins it is.
vorn2_replace_once("        [] (const LV2_Descriptor*,
            double sampleRate,\n"
"        [] (const LV2_Descriptor* vorn2Descriptor,
            double sampleRate,\n")

vorn2_replace_once("            return new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };\n"
"            const auto vorn2Mono = vorn2Descriptor != nullptr && vorn2Descriptor->URI != nullptr
                                   && std::strcmp (vorn2Descriptor->URI, VORN2_LV2_MONO_URI) == 0;

            if (! vorn2Mono)
                return new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };

            auto vorn2Instance = std::make_unique<LV2PluginInstance> (sampleRate, *blockSize, pathToBundle, *mapFeature, 1);

            // A processor that refuses the mono layout would not match the plug-in's ports.
            if (! vorn2Instance->vorn2HasChannels (1))
                return nullptr;

            return vorn2Instance.release();\n")

# The manifest lists the mono plug-in ...
vorn2_replace_once("              \"\\trdfs:seeAlso <dsp.ttl> .\\n\";\n"
"              \"\\trdfs:seeAlso <dsp.ttl> .\\n\"
              \"\\n\"
              \"<\" VORN2_LV2_MONO_URI \">\\n\"
              \"\\ta lv2:Plugin ;\\n\"
              \"\\tlv2:binary <\" << URL::addEscapeChars (libraryPath.getFileName(), false) << \"> ;\\n\"
              \"\\trdfs:seeAlso <dsp.ttl> .\\n\";\n")

# ... and dsp.ttl describes it after the stereo one: the parameters and port groups once, then each
# plug-in (URI, name, ports) from a processor made with its layout.
vorn2_replace_once("        os << \"<\" JucePlugin_LV2URI \">\\n\";\n"
"        writeVorn2PluginTtl (os, proc, JucePlugin_LV2URI, JucePlugin_Name);

        const auto vorn2Mono = LV2PluginInstance::createProcessorInstance (1);

        if (vorn2Mono->getTotalNumInputChannels() != 1 || vorn2Mono->getTotalNumOutputChannels() != 1)
            return Result::fail (\"The processor does not take the mono layout.\");

        os << \"\\n\";
        writeVorn2PluginTtl (os, *vorn2Mono, VORN2_LV2_MONO_URI, VORN2_LV2_MONO_NAME);
        return Result::ok();
    }

    static void writeVorn2PluginTtl (OutputStream& os, AudioProcessor& proc, const char* pluginUri, const char* pluginName)
    {
        LegacyAudioParametersWrapper legacyParameters (proc, false);
        const auto getBaseBusName = [] (bool isInput) { return isInput ? \"input_group_\" : \"output_group_\"; };

        os << \"<\" << pluginUri << \">\\n\";\n")

vorn2_replace_once("              \"\\tdoap:name \\\"\" JucePlugin_Name \"\\\" ;\\n\"\n"
                   "              \"\\tdoap:name \\\"\" << pluginName << \"\\\" ;\\n\"\n")

vorn2_replace_once("              \"\\t\\tbufs:maxBlockLength .\\n\";\n\n        return Result::ok();\n"
                   "              \"\\t\\tbufs:maxBlockLength .\\n\";\n")

set(header "// Made at build time by plugins/PatchLV2Client.cmake from ${SOURCE}; do not edit.\n")
set(content "${header}${text}")

file(WRITE "${OUTPUT}" "${content}")
