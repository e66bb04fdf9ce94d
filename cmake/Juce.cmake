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
