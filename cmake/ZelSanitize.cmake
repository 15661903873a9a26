if(ZEL_SANITIZE)
    set(ZEL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${ZEL_SANITIZE_FLAGS} -O1)
    add_link_options(${ZEL_SANITIZE_FLAGS})
endif()
