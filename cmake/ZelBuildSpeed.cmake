# What makes the builds cheaper without changing what they compile or check.
#
# The linker: LLVM's lld where it is installed (scripts/deps installs it), in every
# configuration. It links the large sanitizer-built test programs and the fuzz targets in half
# the CPU time of the system's default linker. ZEL_LINKER names another (-fuse-ld=<ZEL_LINKER>);
# "default" keeps the compiler's own choice.
find_program(ZEL_LLD ld.lld)
if(ZEL_LLD)
    set(zel_default_linker lld)
else()
    set(zel_default_linker default)
endif()
set(ZEL_LINKER ${zel_default_linker} CACHE STRING "Linker for -fuse-ld= (\"default\": the compiler's)")
if(NOT ZEL_LINKER STREQUAL "default")
    add_link_options(-fuse-ld=${ZEL_LINKER})
endif()

# Precompiled headers, with clang only: there a test file compiles in two thirds of the time
# with gtest and the standard library precompiled, and a library file in four fifths with the
# standard library's. With GCC a precompiled header costs more
# than it saves at -O2 (reading the large precompiled file), and it loses the system-header
# status of libstdc++'s inlined code, so the optimiser's warnings fire inside it.
# Each header named here is still included by the files that use it: the precompiled header
# only saves parsing it again, and the GCC build (which has none) checks that every file
# includes what it uses.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    option(ZEL_PCH "Precompiled headers for the libraries and the tests (clang)" ON)
else()
    set(ZEL_PCH OFF)
endif()

set(ZEL_PCH_STANDARD <algorithm> <cmath> <filesystem> <fstream> <functional> <map> <memory>
    <sstream> <string> <vector>)

# zel_pch(<target> [TESTS]): gives the target's C++ files the precompiled header. The first
# target of each kind (libraries, tests) makes it; the others reuse that one, which needs the
# same compile flags and definitions (every library links the platform's, every test target
# the test support's).
function(zel_pch target)
    if(NOT ZEL_PCH)
        return()
    endif()
    cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
    if(ARG_TESTS)
        set(kind tests)
        # The project's own headers stay out: in a file that does not include one, its names
        # would join the file's lookups (a test using a world's namespace met two MassState).
        set(headers <gtest/gtest.h> ${ZEL_PCH_STANDARD})
    else()
        set(kind libraries)
        set(headers ${ZEL_PCH_STANDARD})
    endif()
    # Without the header files' times in it, a precompiled header that ccache hands back is
    # still valid (scripts/sanitizer-build gives ccache the sloppiness it needs for them).
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    get_property(donor GLOBAL PROPERTY ZEL_PCH_${kind})
    if(donor)
        target_precompile_headers(${target} REUSE_FROM ${donor})
    else()
        # C files (the pilot modules' reader in the game tests) take none.
        list(TRANSFORM headers REPLACE ">$" "$<ANGLE-R>")
        list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
        list(TRANSFORM headers APPEND ">")
        target_precompile_headers(${target} PRIVATE ${headers})
        set_property(GLOBAL PROPERTY ZEL_PCH_${kind} ${target})
    endif()
endfunction()

# The C files of targets that reuse another's precompiled header take none: the donor has C++
# files alone. Called in the folder of the targets, once their sources are complete.
function(zel_pch_skip_c)
    if(NOT ZEL_PCH)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            get_target_property(sources ${target} SOURCES)
            list(FILTER sources INCLUDE REGEX "\\.c$")
            if(sources)
                set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()

# Test files compiled in batches: every test file includes googletest, the standard library and
# much of the game's headers, which cost most of its compile time, so ZEL_TEST_BATCH test files
# at a time are compiled as one translation unit (0 or 1: each file alone). A batch file
# (cmake/ZelTestBatchFile.cmake writes it) first includes every header its members include, then
# each member inside a namespace of its own: a member's file-local names (fixtures, helpers,
# `using` directives) stay its own as they would in a file alone, and its includes, already
# made, add nothing inside the namespace. Sanitizer reports, compile errors and googletest's
# failures still name the member's file and line.
set(ZEL_TEST_BATCH 8 CACHE STRING "Test files compiled as one translation unit (0 or 1: none)")

# zel_test_batches(<target> <sources...>): adds the test files to the target, in batches.
# Only the files of tests (named ...Test.cpp) are batched: another file, such as a test world
# that defines what a header declares, compiles alone.
function(zel_test_batches target)
    set(tests ${ARGN})
    list(FILTER tests INCLUDE REGEX "Test\\.cpp$")
    set(others ${ARGN})
    list(FILTER others EXCLUDE REGEX "Test\\.cpp$")
    target_sources(${target} PRIVATE ${others})
    if(ZEL_TEST_BATCH LESS 2)
        target_sources(${target} PRIVATE ${tests})
        return()
    endif()
    set(script ${CMAKE_SOURCE_DIR}/cmake/ZelTestBatchFile.cmake)
    list(LENGTH tests count)
    set(index 0)
    set(first 0)
    while(first LESS count)
        list(SUBLIST tests ${first} ${ZEL_TEST_BATCH} members)
        list(LENGTH members taken)
        math(EXPR first "${first} + ${taken}")
        set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${index}.cpp)
        string(REPLACE ";" "," member_list "${members}")
        add_custom_command(OUTPUT ${batch}
            COMMAND ${CMAKE_COMMAND} -DOUTPUT=${batch} "-DMEMBERS=${member_list}" -P ${script}
            DEPENDS ${members} ${script}
            COMMENT "Batching ${taken} test files of ${target}" VERBATIM)
        target_sources(${target} PRIVATE ${batch})
        math(EXPR index "${index} + 1")
    endwhile()
    # Listed for editors, compiled through their batch.
    target_sources(${target} PRIVATE ${tests})
    set_source_files_properties(${tests} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()
