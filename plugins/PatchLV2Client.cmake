# Makes the build's copy of the framework's LV2 client (SOURCE, the installed juce_LV2_Client.cpp) at
# OUTPUT, with the play head replaced by Vorn2's (LV2PlayHead.h), which carries the host's position
# forward between the host's updates and reads it from whichever fields the host sends, with a host's
# state checked (LV2StateText.h) before the framework decodes it, with the choices' scale points
# written in the parameter's own units, the units of its range and of the values hosts send, with the
# parameters the plug-in changed looked for only when it changed one (LV2ChangedParameters.h), and with
# the UI telling a host that resizes it the size the editor took.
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

set(header "// Made at build time by plugins/PatchLV2Client.cmake from ${SOURCE}; do not edit.\n")
set(content "${header}${text}")

file(WRITE "${OUTPUT}" "${content}")
