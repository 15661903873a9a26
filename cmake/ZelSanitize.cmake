if(ZEL_FUZZ)
    # The fuzz configuration: clang's libFuzzer over the project's libraries. Everything is
    # compiled with the fuzzer's coverage instrumentation and both sanitizers; only the fuzz
    # targets link the fuzzer itself (fuzz/CMakeLists.txt).
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZEL_FUZZ needs clang and its libFuzzer: configure with "
                            "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "
                            "(scripts/fuzz does)")
    endif()
    set(ZEL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(-fsanitize=fuzzer-no-link ${ZEL_SANITIZE_FLAGS} -O1 -g)
    add_link_options(${ZEL_SANITIZE_FLAGS})
elseif(ZEL_SANITIZE)
    set(ZEL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${ZEL_SANITIZE_FLAGS} -O1)
    add_link_options(${ZEL_SANITIZE_FLAGS})
endif()
