# AddressSanitizer and UndefinedBehaviorSanitizer on every file (ZEL_SANITIZE), with GCC or clang.
#
# ZEL_FUZZ (clang only) also builds the fuzz targets (fuzz/CMakeLists.txt) in the same build:
# the project's libraries get the fuzzer's coverage instrumentation (-fsanitize=fuzzer-no-link)
# and only the fuzz targets link libFuzzer itself. The test programs link without it (the
# sanitizers' runtime answers the coverage hooks), and their own files are left without the
# instrumentation, which only the fuzzer reads. This is the build scripts/test and scripts/fuzz
# share (build/test).
if(ZEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZEL_FUZZ needs clang and its libFuzzer: configure with "
                            "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "
                            "(scripts/sanitizer-build does)")
    endif()
endif()
if(ZEL_SANITIZE OR ZEL_FUZZ)
    set(ZEL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_compile_options(${ZEL_SANITIZE_FLAGS} -O1)
    add_link_options(${ZEL_SANITIZE_FLAGS})
    # The programs of this build link at a fixed address: as position-independent executables
    # they start by applying three quarters of a million relocations (the sanitizers' tables of
    # globals and the fuzzer's table of code addresses), a fifth of the CPU time of a test
    # process that runs one short test, and the tests start one process per test.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
    if(ZEL_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()

# The leak checker's suppressions (cmake/LeakSuppressions.c), built into a program of this build
# that the tests run, so that no file needs naming in LSAN_OPTIONS. Nothing in other builds.
function(zel_leak_suppressions target)
    if(ZEL_SANITIZE OR ZEL_FUZZ)
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/LeakSuppressions.c)
    endif()
endfunction()

# The options of a test program's own files in this build: no coverage instrumentation, and no
# optimisation (a test file costs several times a library file to compile, and the time the
# tests take is spent in the libraries, which keep -O1).
function(zel_test_code_options target)
    if(ZEL_SANITIZE OR ZEL_FUZZ)
        target_compile_options(${target} PRIVATE -O0)
    endif()
    if(ZEL_FUZZ)
        target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
    endif()
endfunction()

# The options of a program the build runs to make the game's data (the image, sound and font
# generators) and of the copy of the code it links: in this build, no sanitizers and no coverage
# instrumentation, and optimised as the optimised build is: instrumented, they took 100
# CPU-seconds of every build, and 42 without. Their code is still checked instrumented: the
# tests check it in the instrumented libraries. The files they make are those the instrumented
# programs made, byte for byte.
function(zel_generator_options target)
    if(ZEL_SANITIZE OR ZEL_FUZZ)
        target_compile_options(${target} PRIVATE -fno-sanitize=all -O2)
        target_link_options(${target} PRIVATE -fno-sanitize=all)
    endif()
endfunction()
