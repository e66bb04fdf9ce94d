# Writes the Turtle files of the LV2 bundle: runs the framework's helper (HELPER) over the bundle's
# binary (BINARY), which has the plug-in describe itself into files beside the binary, then completes
# them (FinishLV2Turtle.cmake, with URI, MONO_URI and CLASS).
#
# The plug-in makes a processor and an editor to describe them. Whatever they keep on disk (preset
# folder, the window's settings, caches of the libraries they use) goes below HOME_DIR, which the build
# places in the build tree, so the build writes nothing outside it; no display is used.
# The build and the test that proves this run this same script.
foreach(variable HELPER BINARY HOME_DIR URI MONO_URI CLASS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "WriteLV2Turtle.cmake: ${variable} is not given.")
    endif()
endforeach()

set(ENV{HOME} "${HOME_DIR}")
set(ENV{XDG_CONFIG_HOME} "${HOME_DIR}/.config")
set(ENV{XDG_CACHE_HOME} "${HOME_DIR}/.cache")
set(ENV{XDG_DATA_HOME} "${HOME_DIR}/.local/share")
set(ENV{XDG_STATE_HOME} "${HOME_DIR}/.local/state")
set(ENV{XDG_RUNTIME_DIR} "${HOME_DIR}/run")
set(ENV{TMPDIR} "${HOME_DIR}/tmp")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
file(MAKE_DIRECTORY "${HOME_DIR}/tmp" "${HOME_DIR}/run")

execute_process(COMMAND "${HELPER}" "${BINARY}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "WriteLV2Turtle.cmake: ${HELPER} ${BINARY} failed (${result}).")
endif()

get_filename_component(BUNDLE "${BINARY}" DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/FinishLV2Turtle.cmake")
