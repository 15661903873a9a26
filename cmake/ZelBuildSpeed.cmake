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
