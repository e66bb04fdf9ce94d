# Completes the Turtle files the framework's LV2 client wrote into BUNDLE for the plug-in URI:
#  - its class: the client calls every effect a plain lv2:Plugin; CLASS (e.g. lv2:DynamicsPlugin) is added;
#  - the maker's web site and mail address: the client writes them as <> when there are none, which
#    a host reads as the bundle's own file; they are left out instead;
#  - presets without a name: the client lists every program, named or not; an unnamed one (the
#    processor's only program, which holds nothing) is left out.
# Stops the build when the client's text is not the one expected.
foreach(variable BUNDLE URI CLASS)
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
string(FIND "${dsp}" "${plain_class}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "FinishLV2Turtle.cmake: the plug-in's class line was not found in ${BUNDLE}/dsp.ttl.")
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
string(FIND "${manifest}" "<${URI}>\n\ta lv2:Plugin ;" at)
if(at EQUAL -1)
    message(FATAL_ERROR "FinishLV2Turtle.cmake: ${BUNDLE}/manifest.ttl does not describe <${URI}>.")
endif()
file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
