# -DVORN2_SANITIZE=address,undefined (or thread) instruments every target of the build.
if(VORN2_SANITIZE)
    add_compile_options(-fsanitize=${VORN2_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${VORN2_SANITIZE})
endif()
