# Completes the Turtle files the framework's LV2 client wrote into BUNDLE for the plug-ins URI (stereo)
# and MONO_URI (mono, described beside it by Vorn2's copy of the client):
#  - their class: the client calls every effect a plain lv2:Plugin; CLASS (e.g. lv2:DynamicsPlugin) is added;
#  - the maker's web site and mail address: the client writes them as <> when there are none, which
#    a host reads as the bundle's own file; they are left out instead;
#  - presets without a name: the client lists every program, named or not; an unnamed one (the
#    processor's only program, which holds nothing) is left out.
# Stops the build when the client's text is not the one expected.
foreach(variable BUNDLE URI MONO_URI CLASS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "FinishLV2Turtle.cmake: ${variable} is not given.")
    endif()
endforeach()

function(read_turtle name out)
    set(path "${BUNDLE}/${name}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "FinishLV2Turtle.cmake: ${path} was not written.")
    endif()
    file(READ "${path}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# --- dsp.ttl ------------------------------------------------------------------------------------------
read_turtle(dsp.ttl dsp)

set(plain_class "\ta lv2:Plugin ;\n\tdoap:name ")
# (Counted by length: the text holds ';', which a CMake list would split at.)
string(REPLACE "${plain_class}" "" without_class "${dsp}")
string(LENGTH "${dsp}" with_length)
string(LENGTH "${without_class}" without_length)
string(LENGTH "${plain_class}" class_length)
math(EXPR class_count "(${with_length} - ${without_length}) / ${class_length}")
if(NOT class_count EQUAL 2)
    message(FATAL_ERROR "FinishLV2Turtle.cmake: ${BUNDLE}/dsp.ttl holds ${class_count} plug-in class lines, not 2 (stereo and mono).")
endif()
foreach(plugin_uri "${URI}" "${MONO_URI}")
    string(FIND "${dsp}" "\n<${plugin_uri}>\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "FinishLV2Turtle.cmake: ${BUNDLE}/dsp.ttl does not describe <${plugin_uri}>.")
    endif()
endforeach()
# The mono plug-in's URI lies below the stereo one's, where the client also names the parameters and
# port groups (plug:NAME): none of them may be the mono plug-in itself.
string(FIND "${MONO_URI}" "${URI}:" at)
if(NOT at EQUAL 0)
    message(FATAL_ERROR "FinishLV2Turtle.cmake: the mono URI ${MONO_URI} is not below ${URI}.")
endif()
string(LENGTH "${URI}:" prefix_length)
string(SUBSTRING "${MONO_URI}" ${prefix_length} -1 mono_name)
string(FIND "${dsp}" "\nplug:${mono_name}\n" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "FinishLV2Turtle.cmake: ${BUNDLE}/dsp.ttl names a parameter or group '${mono_name}', the mono plug-in's URI.")
endif()
string(REPLACE "${plain_class}" "\ta lv2:Plugin , ${CLASS} ;\n\tdoap:name " dsp "${dsp}")

foreach(property foaf:homepage foaf:mbox)
    string(REPLACE "\t\t${property} <> ;\n" "" dsp "${dsp}")
endforeach()
string(FIND "${dsp}" "<>" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "FinishLV2Turtle.cmake: ${BUNDLE}/dsp.ttl still names an empty address.")
endif()

file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

# --- manifest.ttl -------------------------------------------------------------------------------------
read_turtle(manifest.ttl manifest)
string(REGEX REPLACE
    "<[^<>\n]+>\n\ta pset:Preset ;\n\tlv2:appliesTo <[^<>\n]+> ;\n\trdfs:label \"\" ;\n\tstate:state \\[[^\n]*\\] \\.\n\n?"
    "" manifest "${manifest}")
string(FIND "${manifest}" "rdfs:label \"\"" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "FinishLV2Turtle.cmake: ${BUNDLE}/manifest.ttl still holds a preset without a name.")
endif()
foreach(plugin_uri "${URI}" "${MONO_URI}")
    string(FIND "${manifest}" "<${plugin_uri}>\n\ta lv2:Plugin ;" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "FinishLV2Turtle.cmake: ${BUNDLE}/manifest.ttl does not describe <${plugin_uri}>.")
    endif()
endforeach()
file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
