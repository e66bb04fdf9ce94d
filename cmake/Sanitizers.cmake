# -DVORN2_SANITIZE=address,undefined (or thread) instruments every target of the build.

# The modules are linked so that nothing is left unresolved in them (see below for the one exception).
set(VORN2_MODULE_LINK_CHECK "LINKER:--no-undefined")

if(VORN2_SANITIZE)
    add_compile_options(-fsanitize=${VORN2_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${VORN2_SANITIZE})

    # clang links its sanitizer runtime statically into executables only, so a shared object (the
    # modules, linked with --no-undefined) would be left with the runtime's functions unresolved. Every
    # target links the runtime as a shared library instead, found again at run time through the
    # binaries' run path. clang's shared ThreadSanitizer runtime does not start, though: with it, the
    # executables keep the static runtime, which exports its functions to what they load, and the
    # modules leave those functions to the executable (VORN2_MODULE_LINK_CHECK is empty). The same
    # holds for a build of the libFuzzer targets: libFuzzer wants the runtime linked in statically.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        if(VORN2_SANITIZE MATCHES "thread" OR VORN2_BUILD_FUZZERS)
            set(VORN2_MODULE_LINK_CHECK "")
        else()
            execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                            OUTPUT_VARIABLE VORN2_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(NOT IS_DIRECTORY "${VORN2_SANITIZER_RUNTIME_DIR}")
                message(FATAL_ERROR "VORN2_SANITIZE: ${CMAKE_CXX_COMPILER} names no sanitizer runtime folder "
                                    "('${VORN2_SANITIZER_RUNTIME_DIR}').")
            endif()
            add_link_options(-shared-libsan "LINKER:-rpath,${VORN2_SANITIZER_RUNTIME_DIR}")
        endif()
    endif()
endif()
