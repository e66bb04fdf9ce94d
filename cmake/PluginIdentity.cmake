# Who the plug-in is, in every format it is built as: Vorn2.aaxdll (module/), the LV2 and VST3 bundles
# and the standalone application (plugins/). Everything a host shows or keys on comes from here.
set(VORN2_PLUGIN_NAME          "Vorn2")
set(VORN2_PLUGIN_DESCRIPTION   "Vorn2")
set(VORN2_PLUGIN_MAKER         "Morvenlabs")
set(VORN2_PLUGIN_VERSION       "${PROJECT_VERSION}")      # 1.2.0
set(VORN2_MANUFACTURER_CODE    "MLQ1")
set(VORN2_PLUGIN_CODE          "vrn2")
set(VORN2_LV2_URI              "urn:morvenlabs:vorn2")    # the parameters' URIs are this, ":" and their IDs
# The LV2 bundle's second plug-in, the same with one audio input and one output (LV2 fixes a plug-in's
# ports in its description). Its URI is a name of ours below the stereo one that no parameter ID and
# none of the names the framework's client forms there (UI, StateString, Program, presetN, the port
# groups) takes; it shares the stereo one's parameters. A host's list tells the two apart by name.
set(VORN2_LV2_MONO_URI         "${VORN2_LV2_URI}:mono")
set(VORN2_LV2_MONO_NAME        "${VORN2_PLUGIN_NAME} Mono")
set(VORN2_AAX_IDENTIFIER       "com.Morvenlabs.Vorn2")
set(VORN2_VST3_CATEGORY        "Fx|Dynamics")
set(VORN2_LV2_CLASS            "lv2:DynamicsPlugin")
# The maker has no web site or mail address to give; the formats that would show them leave them out.
set(VORN2_PLUGIN_MAKER_WEBSITE "")
set(VORN2_PLUGIN_MAKER_EMAIL   "")

if(NOT VORN2_PLUGIN_VERSION STREQUAL "1.2.0")
    message(FATAL_ERROR "Vorn2: the project version (${VORN2_PLUGIN_VERSION}) is not the plug-in's released version "
                        "1.2.0; change cmake/PluginIdentity.cmake together with it.")
endif()

# Four-character codes as the framework takes them: the characters' bytes read as one big-endian number.
function(vorn2_four_char_code out code)
    string(LENGTH "${code}" length)
    if(NOT length EQUAL 4)
        message(FATAL_ERROR "Vorn2: '${code}' is not a four-character code.")
    endif()
    string(HEX "${code}" hex)
    set(${out} "0x${hex}" PARENT_SCOPE)
endfunction()
vorn2_four_char_code(VORN2_MANUFACTURER_CODE_HEX "${VORN2_MANUFACTURER_CODE}")
vorn2_four_char_code(VORN2_PLUGIN_CODE_HEX "${VORN2_PLUGIN_CODE}")

# 1.2.0 -> 0x10200
math(EXPR VORN2_PLUGIN_VERSION_CODE
     "(${PROJECT_VERSION_MAJOR} << 16) | (${PROJECT_VERSION_MINOR} << 8) | ${PROJECT_VERSION_PATCH}"
     OUTPUT_FORMAT HEXADECIMAL)

# The framework's plug-in settings that say who the plug-in is; every format's wrapper reads them.
# JucePlugin_LV2URI is given here, for the compiler, and never through the framework's generated
# header: Debian's copy of the framework's settings check sets it to the plug-in's name when it is not
# defined yet, before that header is read.
set(VORN2_PLUGIN_IDENTITY_DEFINITIONS
    JucePlugin_Name="${VORN2_PLUGIN_NAME}"
    JucePlugin_Desc="${VORN2_PLUGIN_DESCRIPTION}"
    JucePlugin_Manufacturer="${VORN2_PLUGIN_MAKER}"
    JucePlugin_ManufacturerWebsite="${VORN2_PLUGIN_MAKER_WEBSITE}"
    JucePlugin_ManufacturerEmail="${VORN2_PLUGIN_MAKER_EMAIL}"
    JucePlugin_ManufacturerCode=${VORN2_MANUFACTURER_CODE_HEX}
    JucePlugin_PluginCode=${VORN2_PLUGIN_CODE_HEX}
    JucePlugin_IsSynth=0
    JucePlugin_WantsMidiInput=0
    JucePlugin_ProducesMidiOutput=0
    JucePlugin_IsMidiEffect=0
    JucePlugin_EditorRequiresKeyboardFocus=0
    JucePlugin_Enable_ARA=0
    JucePlugin_Version=${VORN2_PLUGIN_VERSION}
    JucePlugin_VersionCode=${VORN2_PLUGIN_VERSION_CODE}
    JucePlugin_VersionString="${VORN2_PLUGIN_VERSION}"
    JucePlugin_VSTUniqueID=JucePlugin_PluginCode
    JucePlugin_Vst3Category="${VORN2_VST3_CATEGORY}"
    JucePlugin_LV2URI="${VORN2_LV2_URI}"
    JucePlugin_AAXIdentifier=${VORN2_AAX_IDENTIFIER}
    JucePlugin_AAXManufacturerCode=JucePlugin_ManufacturerCode
    JucePlugin_AAXProductId=JucePlugin_PluginCode
    JucePlugin_AAXCategory=AAX_ePlugInCategory_Dynamics)

# vorn2_plugin_definitions(out FORMAT): the identity above and the framework's format switches, with
# only FORMAT (AAX, LV2, VST3 or Standalone) switched on.
function(vorn2_plugin_definitions out format)
    set(definitions "")
    foreach(kind AAX VST VST3 AU AUv3 RTAS Standalone Unity LV2)
        if(kind STREQUAL format)
            list(APPEND definitions JucePlugin_Build_${kind}=1)
        else()
            list(APPEND definitions JucePlugin_Build_${kind}=0)
        endif()
    endforeach()
    if(NOT "JucePlugin_Build_${format}=1" IN_LIST definitions)
        message(FATAL_ERROR "Vorn2: '${format}' is not a plug-in format.")
    endif()
    set(${out} ${definitions} ${VORN2_PLUGIN_IDENTITY_DEFINITIONS} PARENT_SCOPE)
endfunction()
