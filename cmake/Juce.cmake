# JUCE 7.0.5 from Debian, compiled once into one position-independent static library that every target
# links. Targets include module headers directly (<juce_dsp/juce_dsp.h>); the options below are the
# ones the whole build shares.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

set(VORN2_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_processors juce_dsp)

add_library(vorn2_juce STATIC)
foreach(module IN LISTS VORN2_JUCE_MODULES)
    # PRIVATE: the module sources are compiled here only; a static library still hands its
    # link dependencies (freetype, fontconfig, ...) on to whoever links it.
    target_link_libraries(vorn2_juce PRIVATE juce::${module})
    target_include_directories(vorn2_juce SYSTEM INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(vorn2_juce INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
target_link_libraries(vorn2_juce
    PRIVATE
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS   # Debian's JUCE decodes PNG and JPEG with the system libraries
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

target_compile_definitions(vorn2_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        $<$<CONFIG:Debug>:JUCE_CHECK_MEMORY_LEAKS=1>)

set_target_properties(vorn2_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The framework's device layer and audio utilities, for the standalone application only (the plug-ins
# take their audio from a host and must not need the sound system's libraries). Compiled here with the
# same settings as vorn2_juce, which provides every module they build on: only the two modules' own
# sources are compiled, so no framework code is in the build twice.
#
# The device layer's JACK device reads which channels are connected on JACK's process thread while the
# message thread changes them (after every port connection) without a lock: a data race. The device is
# built from a checked copy in which both sides hold the device's callback lock, which the process
# thread already takes for every period (the framework's lock is recursive; the message thread holds it
# only while it copies the two channel sets).
include(cmake/CheckedCopy.cmake)
set(VORN2_DEVICES_COPY_DIR "${CMAKE_BINARY_DIR}/framework-copies")
set(jack_process_start "int numActiveInChans = 0, numActiveOutChans = 0;")
set(jack_process_start_locked "const ScopedLock activeChannelsLock (callbackLock); ${jack_process_start}")
set(jack_outputs_set "activeOutputChannels = newOutputChannels;")
set(jack_outputs_set_locked "{ const ScopedLock activeChannelsLock (callbackLock); ${jack_outputs_set}")
set(jack_inputs_set "activeInputChannels  = newInputChannels;")
set(jack_inputs_set_locked "${jack_inputs_set} }")
vorn2_checked_copy(SOURCE "${JUCE_MODULES_DIR}/juce_audio_devices/native/juce_linux_JackAudio.cpp"
                   OUTPUT "${VORN2_DEVICES_COPY_DIR}/juce_linux_JackAudio.cpp"
                   REPLACE jack_process_start jack_process_start_locked
                           jack_outputs_set jack_outputs_set_locked
                           jack_inputs_set jack_inputs_set_locked)
# The module's unit, including that copy in place of the original; its other includes are found
# through the module's folder.
set(devices_jack_include "#include \"native/juce_linux_JackAudio.cpp\"")
set(devices_jack_include_copy "#include \"${VORN2_DEVICES_COPY_DIR}/juce_linux_JackAudio.cpp\"")
vorn2_checked_copy(SOURCE "${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
                   OUTPUT "${VORN2_DEVICES_COPY_DIR}/juce_audio_devices.cpp"
                   REPLACE devices_jack_include devices_jack_include_copy)
add_library(vorn2_juce_devices STATIC
    "${VORN2_DEVICES_COPY_DIR}/juce_audio_devices.cpp"
    "${JUCE_MODULES_DIR}/juce_audio_utils/juce_audio_utils.cpp")
target_include_directories(vorn2_juce_devices PRIVATE "${JUCE_MODULES_DIR}/juce_audio_devices")
target_link_libraries(vorn2_juce_devices PUBLIC vorn2_juce)
target_compile_definitions(vorn2_juce_devices
    PUBLIC
        JUCE_MODULE_AVAILABLE_juce_audio_devices=1
        JUCE_MODULE_AVAILABLE_juce_audio_utils=1
        JUCE_ALSA=1
        JUCE_JACK=1)          # the JACK client library is loaded at run time when a server is chosen
if(TARGET juce::pkgconfig_juce_audio_devices_LINUX_DEPS)
    target_link_libraries(vorn2_juce_devices PRIVATE juce::pkgconfig_juce_audio_devices_LINUX_DEPS)
else()
    find_package(ALSA REQUIRED)
    target_link_libraries(vorn2_juce_devices PRIVATE ALSA::ALSA)
endif()
find_path(VORN2_JACK_INCLUDE_DIR jack/jack.h)
if(NOT VORN2_JACK_INCLUDE_DIR)
    message(FATAL_ERROR "Vorn2: the JACK headers were not found (scripts/setup.sh installs libjack-jackd2-dev).")
endif()
target_include_directories(vorn2_juce_devices SYSTEM PRIVATE "${VORN2_JACK_INCLUDE_DIR}")
target_link_libraries(vorn2_juce_devices PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(vorn2_juce_devices PROPERTIES POSITION_INDEPENDENT_CODE ON)
