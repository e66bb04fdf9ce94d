# expat reads every XML that comes from outside (host states, preset files, the settings file). It is
# linked from the system's static library, so that the module needs no libexpat.so.1 at run time and
# never binds to a host's own expat: its functions stay inside the module, hidden like the framework's
# (the module exports only its entry points and keeps the symbols of every archive it links local).
find_path(VORN2_EXPAT_INCLUDE_DIR expat.h)
find_library(VORN2_EXPAT_STATIC_LIBRARY NAMES libexpat.a)

if(NOT VORN2_EXPAT_INCLUDE_DIR OR NOT VORN2_EXPAT_STATIC_LIBRARY)
    message(FATAL_ERROR "expat: the static library and its header were not found (the system's expat "
                        "development package provides both; scripts/setup.sh installs it).")
endif()

add_library(vorn2_expat STATIC IMPORTED GLOBAL)
set_target_properties(vorn2_expat PROPERTIES
    IMPORTED_LOCATION "${VORN2_EXPAT_STATIC_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${VORN2_EXPAT_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
